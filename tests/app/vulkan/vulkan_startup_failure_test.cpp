// How the Vulkan program starts when something is missing: without the
// terrain model it says so once and runs with an empty model view (the
// photograph still shows); without any Vulkan driver it says so and ends
// with exit code 1.
#include "Aurel/aspect_engine.h"
#include "Aurel/gui/mesh_renderer.h"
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

TEST(VulkanStartupFailure, AMissingTerrainIsLoggedOnceAndThePhotographStillShows) {
    // A scene folder with everything but the model, named as a developer
    // names one.
    const QString bin = QDir::currentPath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("scene"));
    for (const QString& name : QDir(bin + "/scene").entryList(QDir::Files)) {
        if (name != "terrain.obj") {
            ASSERT_TRUE(QFile::link(bin + "/scene/" + name, dir.path() + "/scene/" + name));
        }
    }
    qputenv("DUOSCOPE_SCENE_DIR", (dir.path() + "/scene").toLocal8Bit());

    {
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
        auto* imageButton = app.window.cameraControl->findChild<QPushButton*>("imageButton");
        sendMousePress(imageButton, imageButton->rect().center());
        sendMouseRelease(imageButton, imageButton->rect().center());
        const QImage photograph = grabFresh(app);
        EXPECT_GT(changedShare(photograph, model), 0.5) << "the photograph shows";
        EXPECT_EQ(capture.texts(QtCriticalMsg).size(), 1);
    }
    qunsetenv("DUOSCOPE_SCENE_DIR");
}

// A model named on the command line takes the terrain's place from the
// start: the terrain is never read, so its absence goes unremarked, and the
// photograph, decoded only once it is asked for, still shows.
TEST(VulkanStartupFailure, AModelOnTheCommandLineNeedsNoTerrain) {
    const QString bin = QDir::currentPath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("scene"));
    for (const QString& name : QDir(bin + "/scene").entryList(QDir::Files)) {
        if (name != "terrain.obj") {
            ASSERT_TRUE(QFile::link(bin + "/scene/" + name, dir.path() + "/scene/" + name));
        }
    }
    QFile quad(dir.filePath("quad.obj"));
    ASSERT_TRUE(quad.open(QIODevice::WriteOnly));
    quad.write("v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 1 3 4\n");
    quad.close();
    qputenv("DUOSCOPE_SCENE_DIR", (dir.path() + "/scene").toLocal8Bit());

    {
        MessageCapture capture;
        int argc = 2;
        QByteArray name("Duoscope_Vulkan");
        QByteArray model = quad.fileName().toLocal8Bit();
        char* argv[] = {name.data(), model.data(), nullptr};
        all::AurelGuiApplication app(argc, argv);
        ASSERT_TRUE(waitForView(app));
        ASSERT_TRUE(waitForFrames(app));
        EXPECT_TRUE(capture.texts(QtCriticalMsg).isEmpty())
            << capture.texts(QtCriticalMsg).join("\n").toStdString();
        EXPECT_FALSE(app.aurel->showsBundledModel());
        EXPECT_EQ(app.aurel->modelEntityCount(), 1u);

        const QImage shown = grabFresh(app);
        const QColor background = meanColor(shown, QRectF(0, 0, 8, 8));
        for (double fx : {0.25, 0.75}) {
            const QColor middle =
                meanColor(shown, QRectF(fx * shown.width() - 4, 0.5 * shown.height() - 4, 8, 8));
            EXPECT_FALSE(colorNear(middle, background, 16))
                << "the quad in the middle of each eye: " << middle.name().toStdString();
        }

        auto* imageButton = app.window.cameraControl->findChild<QPushButton*>("imageButton");
        sendMousePress(imageButton, imageButton->rect().center());
        sendMouseRelease(imageButton, imageButton->rect().center());
        const QImage photograph = grabFresh(app);
        EXPECT_GT(changedShare(photograph, shown), 0.5) << "the photograph shows";
        EXPECT_TRUE(capture.texts(QtCriticalMsg).isEmpty());
    }
    qunsetenv("DUOSCOPE_SCENE_DIR");
}

// The terrain is left out only for a model that can be shown: a broken one
// named on the command line is refused and the terrain is on show after all.
TEST(VulkanStartupFailure, ABrokenModelOnTheCommandLineLeavesTheTerrainOnShow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath("broken.obj"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(300, '\x7f'));
    broken.close();

    int argc = 2;
    QByteArray name("Duoscope_Vulkan");
    QByteArray model = broken.fileName().toLocal8Bit();
    char* argv[] = {name.data(), model.data(), nullptr};
    all::AurelGuiApplication app(argc, argv);
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_TRUE(app.aurel->showsBundledModel());
    Aurel::MeshRenderer* terrain = app.aurel->modelMeshRenderer();
    ASSERT_NE(terrain, nullptr);
    EXPECT_NE(terrain->mesh.get(), nullptr);
    const QImage shown = grabFresh(app);
    const QColor background = meanColor(shown, QRectF(0, 0, 8, 8));
    const QColor middle = meanColor(shown, QRectF(0.25 * shown.width() - 4, 0.5 * shown.height() - 4, 8, 8));
    EXPECT_FALSE(colorNear(middle, background, 16))
        << "the terrain in the left eye: " << middle.name().toStdString();
}

TEST(VulkanStartupFailure, NoVulkanDriverEndsWithAMessageAndExitCodeOne) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VK_ICD_FILENAMES", "/nonexistent/no_icd.json");
    env.insert("VK_DRIVER_FILES", "/nonexistent/no_icd.json");
    env.remove("VK_INSTANCE_LAYERS");
    program.setProcessEnvironment(env);
    program.start("./Duoscope_Vulkan", {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains("Duoscope_Vulkan cannot start: Failed to create QVulkanInstance"))
        << err.toStdString();
}

} // namespace
