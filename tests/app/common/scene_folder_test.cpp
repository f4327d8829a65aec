/*
 * Checks where the program looks for its scene folder and which files may come from elsewhere. The
 * table-driven cases pass both folders to findSceneFolder directly, inside a temporary tree. The
 * later tests call sceneFolder, sceneFilePath and programSceneFilePath, which depend on the
 * process's environment, working directory and executable path, so they change that shared state
 * and put it back before they check anything.
 */
#include "common/scene_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SceneFolderCase {
    const char* name;
    // Folders made below a temporary root before the search.
    QStringList existing;
    // DUOSCOPE_SCENE_DIR's value below the root; empty when unset.
    QString explicitFolder;
    // Relative to that root.
    QString expected;
};

class SceneFolderTest : public testing::TestWithParam<SceneFolderCase> {};

// The executable lies in <root>/prefix/bin.
TEST_P(SceneFolderTest, FindsTheProgramsOwnFolder) {
    const SceneFolderCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    // The executable's folder is made in each case, so that only the scene folders differ.
    for (const QString& folder : QStringList{"prefix/bin"} + c.existing)
        ASSERT_TRUE(dir.mkpath(folder));

    // An empty value has to stay empty: joined to the root, it would name the root itself as the
    // explicit folder.
    const QString explicitFolder = c.explicitFolder.isEmpty() ? QString() : dir.filePath(c.explicitFolder);
    EXPECT_EQ(all::findSceneFolder(explicitFolder, dir.filePath("prefix/bin")),
              QDir::cleanPath(dir.filePath(c.expected)));
}

// In "beside_the_executable" and "explicit_first" two folders exist, which pins the order: the
// explicit folder, then the one beside the executable, then the installed one.
INSTANTIATE_TEST_SUITE_P(
    Places, SceneFolderTest,
    testing::Values(
        SceneFolderCase{"beside_the_executable",
                        {"prefix/bin/scene", "prefix/share/duoscope/scene"},
                        "",
                        "prefix/bin/scene"},
        SceneFolderCase{"installed", {"prefix/share/duoscope/scene"}, "", "prefix/share/duoscope/scene"},
        SceneFolderCase{"explicit_first", {"prefix/bin/scene", "dev/scene"}, "dev/scene", "dev/scene"},
        // Nothing anywhere: the folder beside the executable, for the messages.
        SceneFolderCase{"nowhere", {}, "", "prefix/bin/scene"}),
    [](const testing::TestParamInfo<SceneFolderCase>& info) { return std::string(info.param.name); });

// Opening the file for writing creates it, so the first place searched has something named "scene"
// that is not a folder. The search must go on to the installed folder.
TEST(SceneFolderTest, AFileNamedSceneIsNoFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("prefix/bin"));
    ASSERT_TRUE(dir.mkpath("prefix/share/duoscope/scene"));
    QFile file(dir.filePath("prefix/bin/scene"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(all::findSceneFolder({}, dir.filePath("prefix/bin")),
              dir.filePath("prefix/share/duoscope/scene"));
}

// A "scene" folder in the working directory, as an unpacked download brings
// one, is never taken: neither by the search nor by the files it names.
TEST(SceneFolderTest, TheWorkingDirectoryIsNeverSearched) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("scene"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    // A value inherited from the developer's shell would otherwise decide the result.
    qunsetenv("DUOSCOPE_SCENE_DIR");
    const QString folder = all::sceneFolder();
    const QString shader = all::programSceneFilePath("color.vert.spv");
    QDir::setCurrent(previous);

    const QDir beside(QCoreApplication::applicationDirPath());
    EXPECT_EQ(folder, beside.filePath("scene"));
    EXPECT_EQ(shader, beside.filePath("scene/color.vert.spv"));
}

// DUOSCOPE_SCENE_DIR moves the models but not the shaders. The temporary folder stays empty, so
// the model's path is formed without the file having to exist.
TEST(SceneFolderTest, ShadersIgnoreTheDevelopmentFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("DUOSCOPE_SCENE_DIR", root.path().toLocal8Bit());
    const QString scene = all::sceneFilePath("terrain.obj");
    const QString shader = all::programSceneFilePath("color.vert.spv");
    qunsetenv("DUOSCOPE_SCENE_DIR");
    EXPECT_EQ(scene, QDir(root.path()).filePath("terrain.obj"));
    EXPECT_FALSE(shader.startsWith(root.path())) << shader.toStdString();
}

} // namespace
