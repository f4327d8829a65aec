#include "common/frame_stats_recorder.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace all {

FrameStatsRecorder::FrameStatsRecorder(Options options, std::function<void()> finished, std::FILE* out)
    : m_options(options)
    , m_finished(std::move(finished))
    , m_out(out) {}

void FrameStatsRecorder::startCounting() {
    m_counting = true;
}

void FrameStatsRecorder::framePresented() {
    if (!m_counting || m_done)
        return;
    ++m_frames;
    m_last = now();
    if (m_frames == 1) {
        m_first = m_last;
        m_firstFrameMs = millisecondsSinceProcessStart();
    }
    if (m_options.statsEvery > 0 && m_frames % m_options.statsEvery == 0) {
        std::fprintf(m_out, "sample frame %d rss_kb %ld", m_frames, residentKb());
        if (m_sampleFigures)
            for (const auto& [name, value] : m_sampleFigures())
                std::fprintf(m_out, " %s %llu", name, value);
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    if (m_options.frames > 0 && m_frames >= m_options.frames) {
        m_done = true;
        if (m_finished)
            m_finished();
    }
}

void FrameStatsRecorder::report() {
    if (!m_options.stats || m_reported)
        return;
    m_reported = true;
    // Closed before the frames were done: the figures of now.
    if (!m_done && m_frames > 0)
        m_last = now();
    const Figures end = m_frames > 0 ? m_last : now();
    const double wallMs =
        m_frames > 0 ? std::chrono::duration<double, std::milli>(end.wall - m_first.wall).count() : 0.0;
    // The first frame carries the start-up; the frames after it are the steady cost.
    const double cpuPerFrame = m_frames > 1 ? (end.cpuMs - m_first.cpuMs) / (m_frames - 1) : 0.0;
    std::fprintf(m_out,
                 "stats frames %d\n"
                 "stats wall_ms %.3f\n"
                 "stats cpu_ms_per_frame %.3f\n"
                 "stats cpu_total_ms %.3f\n"
                 "stats peak_rss_kb %ld\n"
                 "stats first_frame_ms %.3f\n",
                 m_frames, wallMs, cpuPerFrame, end.cpuMs, end.peakRssKb, m_firstFrameMs);
    std::fflush(m_out);
}

FrameStatsRecorder::Figures FrameStatsRecorder::now() {
    Figures figures;
    figures.wall = std::chrono::steady_clock::now();
    rusage usage{};
    // RUSAGE_SELF sums every thread of the process: Qt 3D's render and job
    // threads, the engine's workers and the software rasteriser's own.
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        figures.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
        // Linux gives it in kB.
        figures.peakRssKb = usage.ru_maxrss;
    }
    return figures;
}

double FrameStatsRecorder::millisecondsSinceProcessStart() {
    // Field 22 of /proc/self/stat is the start of the process in clock ticks
    // since boot; the command name before it may hold spaces and parentheses,
    // so the fields are counted from the last ')'.
    std::ifstream file("/proc/self/stat");
    std::string line;
    if (!std::getline(file, line))
        return -1.0;
    const std::string::size_type close = line.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // The state is field 3, so the start time is the 20th after the ')'.
    for (int i = 3; i < 22 && fields >> field;)
        ++i;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return -1.0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return -1.0;
    const double nowMs = double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6;
    return nowMs - double(startTicks) * 1e3 / double(ticksPerSecond);
}

long FrameStatsRecorder::residentKb() {
    // statm: total and resident size in pages.
    std::ifstream file("/proc/self/statm");
    long total = 0;
    long resident = 0;
    if (!(file >> total >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace all
