/*
 * Checks how files named by a user are read, using real files, pipes, links and folders on disk
 * instead of fakes. The fixture gives each test an empty scratch folder with a `model` subfolder
 * and deletes it afterwards. Tests fill it, call the reader, and compare either the bytes or the
 * exact error text. The first tests read a path directly; the later ones resolve a reference
 * against the `model` folder, which the result must not leave.
 */
#include "common/user_file.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps tests running in parallel processes out of each other's
        // folder. An id can recur, so leftovers are removed before the folder is made.
        m_dir = fs::temp_directory_path() /
                (std::string("user_file_test_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "model");
    }
    // Symbolic links are removed as links, not followed, so the ones to /dev/zero leave the device
    // alone.
    void TearDown() override { fs::remove_all(m_dir); }

    // The parent folder must already exist, as the stream creates none. The temporary stream
    // closes at the end of its statement, so the content is on file before the path is returned.
    fs::path write(const fs::path& relative, const std::string& content) {
        const fs::path path = m_dir / relative;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path m_dir;
};

TEST_F(UserFileTest, ReadsARegularFileWhole) {
    // 8 + 100000 + 1 + 3 = 100012 bytes. The zero byte before "end" would expose a reader that
    // treats the content as a C string.
    const std::string content = std::string("v 0 0 0\n") + std::string(100000, 'x') + '\0' + "end";
    const fs::path path = write("model/a.obj", content);
    const all::UserFileResult result = all::readUserFile(path, all::UserFileKind::Model);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(std::string(result.file->bytes.begin(), result.file->bytes.end()), content);
    // The result carries the resolved path, which differs from the given one where the temporary
    // folder is itself reached through a link.
    EXPECT_EQ(result.file->path, fs::canonical(path));
    EXPECT_EQ(all::checkUserFile(path, all::UserFileKind::Model), "");
}

// Every kind of file that is not a model must be refused at once, with the
// file's name and the reason on one line; none may block or read forever.
TEST_F(UserFileTest, RefusesWhatIsNotARegularFileOfAllowedSize) {
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test.
    const fs::path fifo = m_dir / "x.obj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = m_dir / "zero.obj";
    fs::create_symlink("/dev/zero", zero);
    const fs::path folder = m_dir / "folder.obj";
    fs::create_directory(folder);
    const fs::path empty = write("empty.obj", "");
    // Sparse: one byte over the limit costs no disk.
    const fs::path huge = m_dir / "huge.jpg";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(all::userFileLimit(all::UserFileKind::Photo) + 1)), 0);
        ::close(fd);
    }
    const fs::path missing = m_dir / "missing.obj";

    struct Case {
        fs::path path;
        all::UserFileKind kind;
        std::string expected;
    };
    const Case cases[] = {
        {fifo, all::UserFileKind::Model, "x.obj: a pipe, not a regular file"},
        {zero, all::UserFileKind::Model, "zero.obj: a device, not a regular file"},
        {folder, all::UserFileKind::Model, "folder.obj: a folder, not a file"},
        {empty, all::UserFileKind::Model, "empty.obj: an empty file"},
        {huge, all::UserFileKind::Photo, "huge.jpg: larger than the 256 MB a photo file may have"},
        {missing, all::UserFileKind::Model, "missing.obj: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const all::UserFileResult result = all::readUserFile(c.path, c.kind);
        EXPECT_FALSE(result.file.has_value());
        EXPECT_EQ(result.error, c.expected);
        // The early check refuses alike, without reading.
        EXPECT_EQ(all::checkUserFile(c.path, c.kind), c.expected);
    }
}

// The limit is inclusive, and the message names the limit that applied.
TEST_F(UserFileTest, LimitHoldsForTheBytesRead) {
    // The third argument replaces the kind's own limit: 4096 bytes pass at 4096 and fail at 4095.
    const fs::path path = write("model/a.obj", std::string(4096, 'v'));
    EXPECT_TRUE(all::readUserFile(path, all::UserFileKind::Model, 4096));
    const all::UserFileResult over = all::readUserFile(path, all::UserFileKind::Model, 4095);
    EXPECT_FALSE(over);
    EXPECT_EQ(over.error, "a.obj: larger than the 4095 bytes a model file may have");
}

TEST_F(UserFileTest, ReadsInsideTheFolderOnly) {
    write("model/tex.png", "png");
    fs::create_directories(m_dir / "model/sub");
    write("model/sub/b.bin", "bin");
    write("secret.txt", "secret");
    fs::create_symlink(m_dir / "secret.txt", m_dir / "model/link.png");
    fs::create_symlink("/dev/zero", m_dir / "model/zero.png");
    // A relative link target counts from the link's own folder, so this one stays inside `model`.
    fs::create_symlink("tex.png", m_dir / "model/inner.png");
    const fs::path folder = m_dir / "model";

    struct Case {
        std::string reference;
        std::string expected; // empty: read
    };
    // `sub/../tex.png` would end up inside the folder, yet is refused for its `..` alone.
    // `zero.png` is reported as outside, not as a device, so location is judged before file type.
    const Case cases[] = {
        {"tex.png", ""},
        {"sub/b.bin", ""},
        {"sub/../tex.png", "tex.png: a path that climbs out of the model's folder"},
        {"./tex.png", ""},
        {"inner.png", ""},
        {"../secret.txt", "secret.txt: a path that climbs out of the model's folder"},
        {(m_dir / "secret.txt").string(), "secret.txt: an absolute path, outside the model's folder"},
        {"link.png", "link.png: outside the model's folder"},
        {"zero.png", "zero.png: outside the model's folder"},
        {"nothing.png", "nothing.png: No such file or directory"},
        {"", ": no file named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const all::UserFileResult result =
            all::readUserFileInside(folder, c.reference, all::UserFileKind::ModelResource);
        if (c.expected.empty()) {
            EXPECT_TRUE(result) << result.error;
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(result.error, c.expected);
        }
    }
}

// A folder whose name is a prefix of another's must not contain it.
TEST_F(UserFileTest, FolderPrefixIsNotContainment) {
    // Compared as plain text, `model-other/t.png` starts with `model`. The link is needed to get
    // there, since a reference with `..` is refused earlier for climbing.
    fs::create_directories(m_dir / "model-other");
    write("model-other/t.png", "png");
    fs::create_symlink(m_dir / "model-other/t.png", m_dir / "model/t.png");
    const all::UserFileResult result =
        all::readUserFileInside(m_dir / "model", "t.png", all::UserFileKind::ModelResource);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "t.png: outside the model's folder");
}

} // namespace
