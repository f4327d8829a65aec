#include "common/scene_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SceneFolderCase {
    const char* name;
    // Folders made below a temporary root before the search.
    QStringList existing;
    // Relative to that root; "" stands for the relative "scene".
    QString expected;
};

class SceneFolderTest : public testing::TestWithParam<SceneFolderCase> {};

// The working directory is <root>/work, the executable lies in <root>/prefix/bin.
TEST_P(SceneFolderTest, FindsTheFirstFolderThatExists) {
    const SceneFolderCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    for (const QString& folder : QStringList{"work", "prefix/bin"} + c.existing)
        ASSERT_TRUE(dir.mkpath(folder));

    const QString found = all::findSceneFolder(dir.filePath("work"), dir.filePath("prefix/bin"));
    if (c.expected.isEmpty())
        EXPECT_EQ(found, "scene");
    else
        EXPECT_EQ(found, QDir::cleanPath(dir.filePath(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Places, SceneFolderTest,
    testing::Values(
        SceneFolderCase{"working_directory_first", {"work/scene", "prefix/bin/scene"}, ""},
        SceneFolderCase{
            "beside_the_executable", {"prefix/bin/scene", "prefix/share/duoscope/scene"}, "prefix/bin/scene"},
        SceneFolderCase{"installed", {"prefix/share/duoscope/scene"}, "prefix/share/duoscope/scene"},
        // Nothing anywhere: the working directory's name, for the messages.
        SceneFolderCase{"nowhere", {}, ""}),
    [](const testing::TestParamInfo<SceneFolderCase>& info) { return std::string(info.param.name); });

TEST(SceneFolderTest, AFileNamedSceneIsNoFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("prefix/bin/scene"));
    QFile file(dir.filePath("scene"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(all::findSceneFolder(root.path(), dir.filePath("prefix/bin")),
              dir.filePath("prefix/bin/scene"));
}

} // namespace
