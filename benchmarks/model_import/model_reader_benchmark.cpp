// A small STL (one quad) and a large PLY (400,000 vertices and triangles),
// each read through the importer, so in the reader program, and read with
// assimp in this process followed by the same checks. At the end, each
// file's time in the reader program as a ratio to its time in this process.
#include "model_import/assimp_reader.h"
#include "model_import/import_context.h"
#include "model_import/mesh_completion.h"
#include "model_import/model_importer.h"
#include "model_import/scene_validation.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Two triangles that share the diagonal from (0, 0, 0) to (1, 1, 0), written as ASCII STL.
std::vector<unsigned char> smallStl() {
    const std::string text = "solid quad\n"
                             " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 1 1 0\n  endloop\n endfacet\n"
                             " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 1 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\nendsolid quad\n";
    return {text.begin(), text.end()};
}

// Vertices lie in rows of 1000 with heights from 0 to 12: number 1234 is "234 1 6". The faces form
// a strip, each using three consecutive vertices, which gives two fewer faces than vertices. The
// face count in the header and the bound of the second loop must agree on that.
std::vector<unsigned char> largePly() {
    constexpr int kVertices = 400000;
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(kVertices) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(kVertices - 2) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < kVertices; ++i)
        text += std::to_string(i % 1000) + " " + std::to_string(i / 1000) + " " + std::to_string(i * 7 % 13) +
                "\n";
    for (int i = 0; i + 2 < kVertices; ++i)
        text += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    return {text.begin(), text.end()};
}

const std::vector<unsigned char>& fileFor(const std::string& suffix) {
    // Both files are built on the first call, whichever is asked for, and kept for the whole run.
    // The benchmarks call this before their timed loops, so building the text is not measured.
    static const std::vector<unsigned char> stl = smallStl();
    static const std::vector<unsigned char> ply = largePly();
    return suffix == "stl" ? stl : ply;
}

void inProcess(benchmark::State& state, const std::string& suffix) {
    const std::vector<unsigned char>& bytes = fileFor(suffix);
    const all::ImportOptions options;
    for (auto _ : state) {
        // Context and scene are made anew in each pass, so no pass starts from the results of
        // another. Checking and completing the scene are inside the timed loop and count towards
        // the result.
        all::ImportContext context(options, {});
        all::ImportedScene scene = all::readWithAssimp(bytes, suffix, context);
        if (!all::validateImportedScene(scene, options.limits).empty())
            state.SkipWithError("the scene does not pass the checks");
        all::completeScene(scene);
        benchmark::DoNotOptimize(scene);
    }
}

void readerProgram(benchmark::State& state, const std::string& suffix) {
    const std::vector<unsigned char>& bytes = fileFor(suffix);
    for (auto _ : state) {
        // The bytes come from memory, and the invented file name carries the suffix.
        all::ImportResult result = all::importModelBytes(bytes, "model." + suffix, {});
        if (!result)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
}

// These names become "inProcess/stl" and so on. The reporter splits them at the slash and looks
// for the two function names, so renaming a function means changing Finalize too.
BENCHMARK_CAPTURE(inProcess, stl, std::string("stl"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readerProgram, stl, std::string("stl"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(inProcess, ply, std::string("ply"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readerProgram, ply, std::string("ply"))->Unit(benchmark::kMillisecond);

// The console output, then per file the reader program's time over this
// process's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::size_t slash = name.find('/');
            // Spreads are no times to divide.
            if (run.aggregate_name == "stddev" || run.aggregate_name == "cv")
                continue;
            // "inProcess/stl" is stored under file "stl" and way "inProcess". Real time is used
            // because the CPU time of this process would leave out work done in the reader
            // program. Aggregates carry a suffix in the name, so a median gets a line of its own
            // as "stl_median", while single repetitions overwrite each other.
            if (slash != std::string::npos && run.iterations > 0)
                m_seconds[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A file measured only one way, for instance because of a benchmark filter, gets no line.
        for (const auto& [file, ways] : m_seconds)
            if (ways.count("inProcess") && ways.count("readerProgram"))
                std::printf("%s: reader program / in process = %.2f\n", file.c_str(),
                            ways.at("readerProgram") / ways.at("inProcess"));
    }

private:
    // File, then way, then time. The values are in the unit the benchmarks were registered with,
    // milliseconds, not seconds. The ratio is right as long as both ways of a file use the same
    // unit.
    std::map<std::string, std::map<std::string, double>> m_seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter has to be passed in here: the library calls its ReportRuns as results arrive
    // and its Finalize at the end.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
