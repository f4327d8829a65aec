// The viewer's side of the reader program: a child that crashes, runs out of
// a limit, says nothing or answers with garbage ends in a message naming
// what happened, and no child is left behind; a cancelled load kills its
// child. The stand-in reader fails as its request's suffix says; the real
// one reads the importer's fixtures.
#include "model_import/import_context.h"
#include "model_import/model_importer.h"
#include "model_import/reader_process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kMisbehaving = DUOSCOPE_MISBEHAVING_READER;
const fs::path kFixtures = DUOSCOPE_IMPORT_FIXTURES_DIR;

struct Outcome {
    std::string error;
    std::vector<std::string> warnings;
    bool cancelled = false;
};

Outcome readWith(const fs::path& program, const std::string& mode, const all::ImportOptions& options,
                 const fs::path& folder = kFixtures) {
    all::ImportContext context(options, folder);
    const unsigned char model[] = {'m', 'o', 'd', 'e', 'l'};
    Outcome outcome;
    try {
        all::readInReaderProcess(model, mode, context, program);
        outcome.error = "(a scene)";
    } catch (const all::ImportError& error) {
        outcome.error = error.what();
    } catch (const all::ImportCancelled&) {
        outcome.cancelled = true;
    }
    outcome.warnings = context.takeWarnings();
    return outcome;
}

// This test starts no other children: none may be left, running or unreaped.
bool noChildLeft() {
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// The children of this process that run the program named `comm` (cut to
// the kernel's 15 characters).
std::vector<pid_t> childrenRunning(const std::string& comm) {
    std::vector<pid_t> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && line.substr(open + 1, close - open - 1) == comm.substr(0, 15))
            found.push_back(pid_t(std::stoi(name)));
    }
    return found;
}

struct Misbehaviour {
    const char* mode;
    int timeMs;
    const char* message;
};

class MisbehavingReader : public ::testing::TestWithParam<Misbehaviour> {};

TEST_P(MisbehavingReader, EndsInAMessageNamingWhatHappened) {
    const Misbehaviour& c = GetParam();
    all::ImportOptions options;
    options.limits.maxReaderTime = std::chrono::milliseconds(c.timeMs);
    const Outcome outcome = readWith(kMisbehaving, c.mode, options);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.error.rfind(c.message, 0), 0u) << outcome.error;
    EXPECT_TRUE(noChildLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Reader, MisbehavingReader,
    ::testing::Values(
        Misbehaviour{"abort", 60000, "the file's reader crashed (SIGABRT)"},
        Misbehaviour{"exit", 60000, "the file's reader stopped without an answer (exit status 7)"},
        // Processor time is rounded up to whole seconds: 3 s of it go on
        // eight threads long before the 3 s to answer.
        Misbehaviour{"spin", 3000, "the file's reader used more than its 3 s of processor time"},
        Misbehaviour{"hang", 300, "the file's reader took longer than 0.3 s"},
        Misbehaviour{"garbage", 60000,
                     "the file's reader answered with something that is no scene (a message of unknown kind"},
        Misbehaviour{"huge", 60000,
                     "the file's reader answered with something that is no scene (a message of "
                     "4611686018427387904 bytes, more than"},
        Misbehaviour{"cut", 60000, "the file's reader stopped without an answer (exit status 0)"},
        Misbehaviour{"noscene", 60000,
                     "the file's reader answered with something that is no scene (no scene"},
        Misbehaviour{"wrongkind", 60000,
                     "the file's reader answered with something that is no scene (a message of the viewer's"},
        // Confinement is the viewer's: the child's request is refused here.
        Misbehaviour{"outside", 60000, "outside.png: a path that climbs out of the model's folder"}),
    [](const auto& info) { return std::string(info.param.mode); });

TEST(ReaderProcess, TheChildsWarningsComeWithItsScene) {
    // Its index past the vertices is for the importer's checks to find.
    const Outcome outcome = readWith(kMisbehaving, "badindex", {});
    EXPECT_EQ(outcome.error, "(a scene)");
    ASSERT_EQ(outcome.warnings.size(), 1u);
    EXPECT_EQ(outcome.warnings[0], "a warning from the reader");
    EXPECT_TRUE(noChildLeft());
}

TEST(ReaderProcess, AMissingReaderIsNamed) {
    const Outcome outcome = readWith(kMisbehaving.parent_path() / "no_such_reader", "stl", {});
    EXPECT_EQ(outcome.error, "the file's reader (no_such_reader) is missing beside the program");
}

TEST(ReaderProcess, ACancelledLoadKillsAndReapsItsChild) {
    // The stand-in says it began, then hangs: only the cancellation ends it
    // before the minute to answer is up.
    std::atomic<bool> cancel{false};
    std::vector<pid_t> seen;
    all::ImportOptions options;
    options.cancel = &cancel;
    options.progress = [&](float) {
        seen = childrenRunning(kMisbehaving.filename());
        if (!seen.empty())
            cancel = true;
    };
    const Outcome outcome = readWith(kMisbehaving, "hang", options);
    EXPECT_TRUE(outcome.cancelled) << outcome.error;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(::kill(seen[0], 0), -1) << "the child is still there";
    EXPECT_EQ(errno, ESRCH);
}

TEST(ReaderProcess, TheRealReaderIsStartedFromThisProgramsFolder) {
    EXPECT_EQ(all::modelReaderProgram(),
              fs::read_symlink("/proc/self/exe").parent_path() / "duoscope_model_reader");
    EXPECT_TRUE(fs::is_regular_file(all::modelReaderProgram()));
}

TEST(ReaderProcess, ACancelledImportLeavesNoChild) {
    // Through the importer's entry point, with the real reader, cancelled
    // as soon as its child is seen.
    std::atomic<bool> cancel{false};
    std::vector<pid_t> seen;
    all::ImportOptions options;
    options.cancel = &cancel;
    options.progress = [&](float) {
        if (seen.empty())
            seen = childrenRunning("duoscope_model_reader");
        if (!seen.empty())
            cancel = true;
    };
    const all::ImportResult result = all::importModel(kFixtures / "stl/quad.stl", options);
    EXPECT_TRUE(result.cancelled) << result.error;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(::kill(seen[0], 0), -1) << "the child is still there";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(noChildLeft());
}

TEST(ReaderProcess, AnFbxFileThatCrashesAssimpEndsInAMessageAndTheNextFileStillReads) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer turns the signal into an exit of its own.
    const std::string crashed = "the file's reader stopped without an answer (exit status 1)";
#else
    const std::string crashed = "the file's reader crashed (SIGSEGV)";
#endif
    const all::ImportResult result =
        all::importModel(fs::path(DUOSCOPE_ASSIMP_FAULTS_DIR) / "fbx_layer_of_no_texture.fbx");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, crashed);
    EXPECT_TRUE(noChildLeft());
    EXPECT_TRUE(all::importModel(kFixtures / "fbx/quads.fbx")) << "the importer reads on";
}

} // namespace
