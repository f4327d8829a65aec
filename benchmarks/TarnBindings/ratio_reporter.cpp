/*
 * Gathers CPU times as the benchmarks report them and prints them as ratios once all have run.
 * ReportRuns converts each accepted run to nanoseconds and stores it by case and then by variant.
 * Finalize and nanoseconds only read that map, so their answers depend on what was reported
 * before.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

double toNanoseconds(double time, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return time;
    case benchmark::kMicrosecond:
        return time * 1e3;
    case benchmark::kMillisecond:
        return time * 1e6;
    case benchmark::kSecond:
        return time * 1e9;
    }
    return time;
}

} // namespace

RatioReporter::RatioReporter()
    : RatioReporter("CPU time per operation as a ratio to the loop over std::function", "std_function",
                    {"std_function", "tarn", "boost_signals2", "sigcpp3", "qt_direct"}) {}

RatioReporter::RatioReporter(std::string title, std::string floor, std::vector<std::string> variants)
    : m_title(std::move(title))
    , m_floor(std::move(floor))
    , m_variants(std::move(variants)) {}

// Looks up with find, so asking for an unknown case or variant adds no empty entry that Finalize
// would print.
double RatioReporter::nanoseconds(const std::string& caseName, const std::string& variant) const {
    const auto times = m_nanosecondsPerCase.find(caseName);
    if (times == m_nanosecondsPerCase.end()) {
        return 0.0;
    }
    const auto time = times->second.find(variant);
    return time == times->second.end() ? 0.0 : time->second;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions, the median of a case's runs, reported after them,
        // takes the place of the single runs.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Other aggregates, such as mean and stddev, are dropped here, as are failed runs.
        if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) {
            continue;
        }
        const std::string name = run.run_name.str();
        const auto slash = name.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        // Arguments may follow as further "/<arg>" parts.
        const auto end = name.find('/', slash + 1);
        // For "emit/tarn/8" the slashes are at 4 and 9, so this takes 4 characters, "tarn".
        // Without a second slash it takes the rest of the name.
        const std::string library = name.substr(slash + 1, end == std::string::npos ? end : end - slash - 1);
        // A later run of the same case and variant overwrites the earlier one. That lets the
        // median win, but runs differing only in their arguments also share this slot.
        m_nanosecondsPerCase[name.substr(0, slash)][library] =
            toNanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%s\n", m_title.c_str());
    std::printf("%-22s", "case");
    for (const auto& library : m_variants) {
        std::printf("%16s", library.c_str());
    }
    std::printf("\n");
    for (const auto& [caseName, times] : m_nanosecondsPerCase) {
        const auto floor = times.find(m_floor);
        std::printf("%-22s", caseName.c_str());
        for (const auto& library : m_variants) {
            const auto time = times.find(library);
            // Without a usable floor time the whole row shows dashes. Otherwise 6 ns over a floor
            // of 4 ns prints as 1.50x, and the floor's own column as 1.00x.
            if (time == times.end() || floor == times.end() || floor->second <= 0.0) {
                std::printf("%16s", "-");
            } else {
                std::printf("%15.2fx", time->second / floor->second);
            }
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}
