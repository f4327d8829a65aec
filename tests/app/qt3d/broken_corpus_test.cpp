// Every file of the broken-file corpus (tests/data/broken), and broken files
// under a non-UTF-8 name and a very long path, opened by the real programs
// through --output as a user would: each ends with the documented exit code
// and, when it fails, one line of its own on standard error; never a signal.
// Started with fork and exec rather than QProcess, so that file names reach
// the program as the bytes they are.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Two programs at a time: the machines have two cores.
constexpr int kParallelRuns = 2;

struct ProgramRun {
    std::string file;
    std::string errorFile;
    std::string outputFile;
    int status = 0;
};

std::string readAll(const std::string& path) {
    QFile file(QFile::decodeName(path.c_str()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Our lines on standard error: "<program>: ...". Libraries underneath log too.
std::vector<std::string> ownLines(const std::string& text, const std::string& program) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(program + ": ", 0) == 0)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

pid_t start(const std::string& program, ProgramRun& run) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int err = open(run.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0)
        _exit(127);
    dup2(err, STDERR_FILENO);
    dup2(null, STDOUT_FILENO);
    const char* argv[] = {program.c_str(), run.file.c_str(), "--output", run.outputFile.c_str(),
                          "--size",        "160x90",         nullptr};
    execv(program.c_str(), const_cast<char* const*>(argv));
    _exit(127);
}

// Runs `program` over every file, kParallelRuns at a time.
void runAll(const std::string& program, std::vector<ProgramRun>& runs) {
    std::map<pid_t, ProgramRun*> running;
    size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && running.size() < size_t(kParallelRuns)) {
            ProgramRun& run = runs[next++];
            running[start(program, run)] = &run;
        }
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0)
            break;
        if (auto it = running.find(done); it != running.end()) {
            it->second->status = status;
            running.erase(it);
        }
    }
}

std::string extensionOf(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : file.substr(dot);
}

// Both programs open every model file through the model importer.
bool opensAsModel(const std::string&, const std::string&) {
    return true;
}

class BrokenCorpus : public testing::TestWithParam<const char*> {};

TEST_P(BrokenCorpus, EveryFileEndsWithItsExitCodeAndOneLine) {
    const std::string program = GetParam();
    const std::string name = program.substr(program.rfind('/') + 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string temp = QFile::encodeName(dir.path()).toStdString();

    std::vector<ProgramRun> runs;
    const QDir corpus(QStringLiteral(DUOSCOPE_BROKEN_CORPUS_DIR));
    for (const QString& file : corpus.entryList(QDir::Files, QDir::Name))
        runs.push_back({QFile::encodeName(corpus.filePath(file)).toStdString()});
    ASSERT_GT(runs.size(), 50u);

    // A broken model under a name that is no UTF-8, and one at the end of a path
    // of about 3,000 bytes (each folder name well inside the 255-byte limit).
    const std::string oddName = temp + "/caf\xE9-\xFF\xFE.obj";
    {

        const int fd = open(oddName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "f 1 2 3\n", 8), 8);
        close(fd);
    }
    runs.push_back({oddName});
    std::string longPath = temp;
    for (int level = 0; level < 12; ++level)
        longPath += "/" + std::string(240, char('a' + level));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(longPath.c_str())));
    longPath += "/" + std::string(200, 'm') + ".glb";
    QFile::copy(corpus.filePath(QStringLiteral("glb_truncated.glb")), QFile::decodeName(longPath.c_str()));
    ASSERT_TRUE(QFile::exists(QFile::decodeName(longPath.c_str())));
    runs.push_back({longPath});

    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].errorFile = temp + "/run" + std::to_string(i) + ".err";
        runs[i].outputFile = temp + "/run" + std::to_string(i) + ".png";
    }
    QElapsedTimer clock;
    clock.start();
    runAll(program, runs);
    std::printf("%s: %zu files in %.1f s\n", name.c_str(), runs.size(), clock.elapsed() / 1000.0);

    for (const ProgramRun& run : runs) {
        SCOPED_TRACE(run.file);
        const std::string err = readAll(run.errorFile);
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << err;
        const int code = WEXITSTATUS(run.status);
        const std::string extension = extensionOf(run.file);
        const std::vector<std::string> lines = ownLines(err, name);
        const bool picture = QFile::exists(QFile::decodeName(run.outputFile.c_str()));
        if (extension == ".dds" || extension == ".spv") {
            EXPECT_EQ(code, 2) << "neither a model nor a photo";
        } else if (extension == ".jpg" || extension == ".png" || extension == ".mpo") {
            EXPECT_EQ(code, 1) << "a broken photo";
        } else if (run.file == oddName) {
            // Qt reads the arguments as UTF-8: such a name does not reach the file.
            EXPECT_EQ(code, 2);
        } else if (!opensAsModel(name, extension)) {
            EXPECT_EQ(code, 2) << "not a model to this program";
        } else {
            // Some broken models still hold something to show (a stray face, a
            // missing buffer): a picture of what loaded, or a failure.
            EXPECT_TRUE(code == 0 || code == 1) << "exit code " << code;
        }
        if (code == 0) {
            EXPECT_TRUE(lines.empty()) << err;
            EXPECT_TRUE(picture);
        } else {
            EXPECT_EQ(lines.size(), 1u) << "one line of our own:\n" << err;
            EXPECT_FALSE(picture) << "no picture after a failure";
        }
        // Data outside the file's folder is never read.
        if (opensAsModel(name, extension) && (run.file.find("_path.") != std::string::npos ||
                                              run.file.find("file_url") != std::string::npos)) {
            EXPECT_EQ(code, 1);
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.front().find("model's folder"), std::string::npos) << lines.front();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, BrokenCorpus, testing::Values(DUOSCOPE_CORPUS_PROGRAMS),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string path = info.param;
                             return path.substr(path.rfind('/') + 1);
                         });

} // namespace
