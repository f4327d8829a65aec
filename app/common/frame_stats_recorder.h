#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace all {

// What the command line asked to count.
struct FrameStatsOptions {
    // 0: no end; otherwise `finished` runs once when this many frames were counted.
    int frames = 0;
    bool stats = false;
    int statsEvery = 0;
};

// The figures --frames, --stats and --stats-every print. Both programs feed it
// the same way: the scene they were asked to show is on screen
// (startCounting), then once for every frame that reached the screen
// (framePresented). Frames before the scene is there, an empty view while a
// model still loads, are not counted.
//
// Lines on standard output, one figure each, "stats NAME VALUE":
//   frames              frames counted, the first included
//   wall_ms             wall time from the first counted frame to the last
//   cpu_ms_per_frame    process CPU time (user and system, every thread) over
//                       the same frames, divided by their number less one
//   cpu_total_ms        process CPU time from its start to the last frame
//   peak_rss_kb         peak resident memory of the process
//   first_frame_ms      from process start to the first counted frame
// and, with --stats-every K, every K frames while running:
//   "sample frame N rss_kb R"
// followed by the program's own figures of the moment, if it has any
// ("gpu_objects G gpu_bytes B" in Duoscope_Vulkan).
class FrameStatsRecorder {
public:
    using Options = FrameStatsOptions;

    explicit FrameStatsRecorder(Options options = {}, std::function<void()> finished = {},
                                std::FILE* out = stdout);

    // Figures of the program's own, NAME VALUE pairs appended to every sample line.
    using SampleFigures = std::function<std::vector<std::pair<const char*, unsigned long long>>()>;
    void setSampleFigures(SampleFigures figures) { m_sampleFigures = std::move(figures); }

    // Anything to count at all.
    bool active() const noexcept {
        return m_options.frames > 0 || m_options.stats || m_options.statsEvery > 0;
    }

    // The scene is on show; the next presented frame is the first counted.
    void startCounting();
    bool counting() const noexcept { return m_counting; }
    void framePresented();
    int frames() const noexcept { return m_frames; }

    // Prints the figures once, with --stats: those of the last frame once the
    // frames are done, otherwise those of now.
    void report();
    // A run that failed prints no figures.
    void discardReport() noexcept { m_reported = true; }

    // Milliseconds from the start of this process to now; negative when the
    // system does not say when the process started.
    static double millisecondsSinceProcessStart();
    // Resident memory now, in kB (0 when unknown).
    static long residentKb();

private:
    struct Figures {
        std::chrono::steady_clock::time_point wall{};
        double cpuMs = 0.0;
        long peakRssKb = 0;
    };
    static Figures now();

    Options m_options;
    std::function<void()> m_finished;
    SampleFigures m_sampleFigures;
    std::FILE* m_out;
    bool m_counting = false;
    bool m_done = false;
    bool m_reported = false;
    int m_frames = 0;
    double m_firstFrameMs = -1.0;
    Figures m_first;
    Figures m_last;
};

} // namespace all
