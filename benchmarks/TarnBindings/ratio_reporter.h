#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Prints Google Benchmark's usual console output and, at the end, a table of
// every case's CPU time as a ratio to one variant of the same case, measured
// in the same run. Benchmarks are named "<case>/<variant>"; further "/<arg>"
// parts are ignored. By default the variants are the signal libraries and the
// ratios are to "std_function" (the plain loop over callables).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter();
    RatioReporter(std::string title, std::string floor, std::vector<std::string> variants);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // CPU nanoseconds per iteration of a case's variant, or 0 when it did not run.
    double nanoseconds(const std::string& caseName, const std::string& variant) const;

private:
    std::string m_title;
    std::string m_floor;
    std::vector<std::string> m_variants;
    std::map<std::string, std::map<std::string, double>> m_nanosecondsPerCase;
};
