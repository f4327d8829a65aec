#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>

// Prints Google Benchmark's usual console output and, at the end, every case
// as a ratio to its "std_function" variant (the plain loop over callables).
// Benchmarks are named "<case>/<library>".
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, std::map<std::string, double>> m_nanosecondsPerCase;
};
