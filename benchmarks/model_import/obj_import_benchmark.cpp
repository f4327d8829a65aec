// The importer's OBJ read against tinyobjloader's own LoadObj, both over the
// same bytes in memory: the generated mesh of a million triangles and the
// 10,000-object benchmark scene. Wall time, since the importer may read on
// several threads; the summary gives each file's ratio to tinyobjloader.
#include "model_import/model_importer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <streambuf>
#include <string>
#include <tiny_obj_loader.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSceneDir = DUOSCOPE_BENCH_SCENE_DIR;

// Reads each file once and keeps it, so disk access stays out of the timed loops. A file that
// can't be opened is remembered as an empty vector, which the callers treat as missing. The
// returned reference stays valid when more files are added, since a std::map does not move its
// elements.
const std::vector<unsigned char>& fileBytes(const std::string& name) {
    static std::map<std::string, std::vector<unsigned char>> files;
    auto [it, added] = files.try_emplace(name);
    if (added) {
        std::ifstream in(kSceneDir / name, std::ios::binary);
        it->second.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return it->second;
}

// An input stream over bytes already in memory, without the copy a
// std::istringstream would make.
class MemoryBuffer : public std::streambuf {
public:
    // setg wants non-const pointers, hence the cast; the buffer sets up reading only. The vector
    // must outlive the buffer and keep its storage.
    explicit MemoryBuffer(const std::vector<unsigned char>& bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        // The whole vector is the read area. Once it is used up, the base class's underflow
        // reports the end of the stream.
        setg(begin, begin, begin + bytes.size());
    }
};

void importer(benchmark::State& state, const std::string& name) {
    const std::vector<unsigned char>& bytes = fileBytes(name);
    if (bytes.empty()) {
        state.SkipWithError(("no " + (kSceneDir / name).string() + ": build duoscope_bench_scene").c_str());
        return;
    }
    for (auto _ : state) {
        all::ImportResult result = all::importModelBytes(bytes, name, kSceneDir);
        // Returning also skips the throughput figure below, so a failed read reports only its
        // error.
        if (!result) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.scene->meshes.data());
    }
    // Each pass reads the whole file, so the total is passes times file size, from which the
    // library works out bytes per second.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void tinyobjloader(benchmark::State& state, const std::string& name) {
    const std::vector<unsigned char>& bytes = fileBytes(name);
    if (bytes.empty()) {
        state.SkipWithError(("no " + (kSceneDir / name).string() + ": build duoscope_bench_scene").c_str());
        return;
    }
    for (auto _ : state) {
        // Parsing uses the stream up, so each pass needs a new one. The outputs are also new each
        // pass, and freeing them is part of the measured time.
        MemoryBuffer buffer(bytes);
        std::istream stream(&buffer);
        tinyobj::attrib_t attributes;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warning, error;
        // No material reader is passed, so material libraries the file refers to are not loaded
        // here.
        if (!tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, &stream)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(shapes.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

// Used both to register the benchmark and to find its time in Finalize, so the two can't drift
// apart.
constexpr const char* kBaseline = "tinyobjloader";

// The last part of the name tells the two readers apart and the part before it groups them, which
// is what the reporter relies on.
void registerFile(const std::string& label, const std::string& name) {
    benchmark::RegisterBenchmark(("obj/" + label + "/importer").c_str(), importer, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("obj/" + label + "/" + kBaseline).c_str(), tinyobjloader, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Each file's importer time as a ratio to tinyobjloader's, medians where
// repetitions ran.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            // The function name alone leaves out the "/real_time" that UseRealTime adds to the
            // full name. So the last slash splits "obj/mesh_1m_triangles/importer" into the file's
            // key and "importer".
            const std::string name = run.run_name.function_name;
            const auto last = name.rfind('/');
            // The multipliers are units per second, so a run in milliseconds is scaled by 1e9 /
            // 1e3: 250 ms becomes 2.5e8 ns.
            const double nanoseconds = run.GetAdjustedRealTime() *
                                       benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                       benchmark::GetTimeUnitMultiplier(run.time_unit);
            // A median, once there is one, stands for the repetitions.
            auto& slot = m_nanoseconds[name.substr(0, last)][name.substr(last + 1)];
            // Until a median arrives, each single run replaces the one before; afterwards only
            // another median may. Runs of 10, 11 and 14 ms leave 14 in the slot, then the median
            // sets it to 11. A name not seen before reads as false.
            if (median || !m_fromMedian[name]) {
                slot = nanoseconds;
                m_fromMedian[name] = median;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nWall time of the importer's read as a ratio to tinyobjloader's LoadObj\n");
        for (const auto& [file, times] : m_nanoseconds) {
            const auto ours = times.find("importer");
            const auto peer = times.find(kBaseline);
            // Both times are needed, so a file with one reader filtered out or failed is left out
            // of the summary.
            if (ours == times.end() || peer == times.end() || peer->second <= 0.0)
                continue;
            // Below 1 the importer was faster: 50 ms against 200 ms prints as 0.25x.
            std::printf("  %-22s %6.2fx  (%.1f ms against %.1f ms)\n", file.c_str(),
                        ours->second / peer->second, ours->second / 1e6, peer->second / 1e6);
        }
        std::fflush(stdout);
    }

private:
    // Nanoseconds by file, then by reader.
    std::map<std::string, std::map<std::string, double>> m_nanoseconds;
    // Keyed by the full benchmark name, unlike the map above; true once the stored time is a
    // median.
    std::map<std::string, bool> m_fromMedian;
};

} // namespace

int main(int argc, char** argv) {
    // Registration happens at run time, so it has to come before the benchmarks are run.
    registerFile("mesh_1m_triangles", "bench_mesh.obj");
    registerFile("scene_10000_objects", "bench_scene.obj");
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv. Anything left is unknown and ends the
    // program before any measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
