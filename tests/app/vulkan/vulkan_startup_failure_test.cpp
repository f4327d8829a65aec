// How the Vulkan program starts when something is missing: without the
// terrain model it says so once and runs with an empty model view (the
// photograph still shows); without any Vulkan driver it says so and ends
// with exit code 1.
#include "Aurel/core/aspect_engine.h"
#include "Aurel/scene/mesh_renderer.h"
#include "common/camera_control.h"
#include "support/message_capture.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

// A scene folder with everything but the terrain model, which the program is
// pointed at for as long as this lives: it reads its scene from beside itself
// unless it is told otherwise.
class SceneWithoutTerrain {
public:
    SceneWithoutTerrain() {
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir("scene"))
            return;
        for (const QString& name : QDir(m_bin + "/scene").entryList(QDir::Files))
            if (name != "terrain.obj" &&
                !QFile::link(m_bin + "/scene/" + name, m_dir.path() + "/scene/" + name))
                return;
        qputenv("DUOSCOPE_SCENE_DIR", (m_dir.path() + "/scene").toLocal8Bit());
        m_valid = true;
    }
    ~SceneWithoutTerrain() { qunsetenv("DUOSCOPE_SCENE_DIR"); }
    bool isValid() const { return m_valid; }

private:
    const QString m_bin = QDir::currentPath();
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// The program with one file on its command line.
struct ProgramWithFile {
    explicit ProgramWithFile(const QString& path)
        : file(QFile::encodeName(path)) {}
    int argc = 2;
    QByteArray name{"Duoscope_Vulkan"};
    QByteArray file;
    char* argv[3] = {name.data(), file.data(), nullptr};
    all::AurelGuiApplication app{argc, argv};
};

QString writeFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

void clickImageButton(all::AurelGuiApplication& app) {
    auto* imageButton = app.window.cameraControl->findChild<QPushButton*>("imageButton");
    sendMousePress(imageButton, imageButton->rect().center());
    sendMouseRelease(imageButton, imageButton->rect().center());
}

// Whether the middle of the eye's half (0.25: left, 0.75: right) shows more
// than the background of the picture's corner.
// Whether the picture at x = fx (a share of its width) differs from its top
// left corner: the terrain, seen from above, differs from its own edge there.
bool showsSomethingAt(const QImage& picture, double fx) {
    const QColor background = meanColor(picture, QRectF(0, 0, 8, 8));
    const QColor middle =
        meanColor(picture, QRectF(fx * picture.width() - 4, 0.5 * picture.height() - 4, 8, 8));
    return !colorNear(middle, background, 16);
}

// Whether the half of the side-by-side picture from x0 to x1 (in shares of its
// width) shows the red quad: red pixels over a twentieth of it at least. Red
// is neither the sky's grey nor the 3D cursor's white and blue, and the cursor
// follows the pointer, which other tests move.
bool showsRedQuadIn(const QImage& picture, double x0, double x1) {
    int red = 0, all = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = int(x0 * picture.width()); x < int(x1 * picture.width()); x += 2, ++all) {
            const QColor c = picture.pixelColor(x, y);
            red += c.red() > 2 * c.green() && c.red() > 2 * c.blue();
        }
    return red * 20 > all;
}

TEST(VulkanStartupFailure, AMissingTerrainIsLoggedOnceAndThePhotographStillShows) {
    SceneWithoutTerrain scene;
    ASSERT_TRUE(scene.isValid());
    MessageCapture capture;
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    const QStringList errors = capture.texts(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors.first().contains("scene/terrain.obj")) << errors.first().toStdString();
    ASSERT_NE(app.aurel->modelMeshRenderer(), nullptr) << "the model entity is there, empty";

    const QImage model = grabFresh(app);
    clickImageButton(app);
    const QImage photograph = grabFresh(app);
    EXPECT_GT(changedShare(photograph, model), 0.5) << "the photograph shows";
    EXPECT_EQ(capture.texts(QtCriticalMsg).size(), 1);
}

// A model named on the command line takes the terrain's place from the
// start: the terrain is never read, so its absence goes unremarked, and the
// photograph, decoded only once it is asked for, still shows.
TEST(VulkanStartupFailure, AModelOnTheCommandLineNeedsNoTerrain) {
    SceneWithoutTerrain scene;
    ASSERT_TRUE(scene.isValid());
    QTemporaryDir dir;
    ASSERT_FALSE(writeFixture(dir, "quad.mtl", "newmtl red\nKd 1 0 0\n").isEmpty());
    const QString quad = writeFixture(
        dir, "quad.obj", "mtllib quad.mtl\nusemtl red\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 1 3 4\n");
    ASSERT_FALSE(quad.isEmpty());
    MessageCapture capture;
    ProgramWithFile t(quad);
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    // The file is read on a thread of its own: shown, or refused, when the importer answers.
    ASSERT_TRUE(waitUntil([&] { return !app.modelLoading(); }, 60000));
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_TRUE(capture.texts(QtCriticalMsg).isEmpty())
        << capture.texts(QtCriticalMsg).join("\n").toStdString();
    EXPECT_FALSE(app.aurel->showsBundledModel());
    EXPECT_EQ(app.aurel->modelEntityCount(), 1u);

    const QImage shown = grabFresh(app);
    EXPECT_TRUE(showsRedQuadIn(shown, 0.0, 0.5)) << "the quad in the left eye";
    EXPECT_TRUE(showsRedQuadIn(shown, 0.5, 1.0)) << "the quad in the right eye";
    if (HasFailure())
        testing_support::saveForInspection(shown, "vulkan_startup_model.png");
    clickImageButton(app);
    const QImage photograph = grabFresh(app);
    EXPECT_GT(changedShare(photograph, shown), 0.5) << "the photograph shows";
    EXPECT_TRUE(capture.texts(QtCriticalMsg).isEmpty());
}

// The terrain is left out only for a model that can be shown: a broken one
// named on the command line is refused and the terrain is on show after all.
TEST(VulkanStartupFailure, ABrokenModelOnTheCommandLineLeavesTheTerrainOnShow) {
    QTemporaryDir dir;
    const QString broken = writeFixture(dir, "broken.obj", QByteArray(300, '\x7f'));
    ASSERT_FALSE(broken.isEmpty());
    ProgramWithFile t(broken);
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    // The file is read on a thread of its own: shown, or refused, when the importer answers.
    ASSERT_TRUE(waitUntil([&] { return !app.modelLoading(); }, 60000));
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_TRUE(app.aurel->showsBundledModel());
    Aurel::MeshRenderer* terrain = app.aurel->modelMeshRenderer();
    ASSERT_NE(terrain, nullptr);
    EXPECT_NE(terrain->mesh.get(), nullptr);
    EXPECT_TRUE(showsSomethingAt(grabFresh(app), 0.25)) << "the terrain in the left eye";
}

TEST(VulkanStartupFailure, NoVulkanDriverEndsWithAMessageAndExitCodeOne) {
    // A child process is used because the exit code and standard error of a whole run are checked.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The Vulkan loader knows both variables as the list of driver manifests, so both name a file
    // that does not exist and installed drivers are not picked up.
    env.insert("VK_ICD_FILENAMES", "/nonexistent/no_icd.json");
    env.insert("VK_DRIVER_FILES", "/nonexistent/no_icd.json");
    env.remove("VK_INSTANCE_LAYERS");
    program.setProcessEnvironment(env);
    // The relative path needs the working directory to be the program's own folder, which the test
    // above restores at its end.
    program.start("./Duoscope_Vulkan", {});
    ASSERT_TRUE(program.waitForFinished(60000));
    // The exit code only has a meaning after a normal exit, so a crash is told apart first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains("Duoscope_Vulkan cannot start: Failed to create QVulkanInstance"))
        << err.toStdString();
}

} // namespace
