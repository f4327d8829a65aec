// Models opened while the program runs, as a person opens them: chosen in the
// "Load Model" file dialog (the path typed, Enter pressed), read on a thread of
// their own, drawn in the frames after that; a load that replaces one still
// running; broken files of every format, which leave the model on show.
#include "common/camera_control.h"
#include "app/qt3d/test_models.h"
#include "support/message_capture.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "support/x_window.h"
#include "vulkan_program.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

const QString kFixtures = QStringLiteral(DUOSCOPE_IMPORT_FIXTURES_DIR);
const QString kBroken = QStringLiteral(DUOSCOPE_BROKEN_CORPUS_DIR);

void clickPanelButton(all::AurelGuiApplication& app, const char* name) {
    auto* button = app.window.cameraControl->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    sendMousePress(button, button->rect().center());
    sendMouseRelease(button, button->rect().center());
}

bool isRed(QColor c) {
    return c.red() > 2 * c.green() && c.red() > 2 * c.blue() && c.red() > 120;
}

void waitForModel(all::AurelGuiApplication& app) {
    ASSERT_TRUE(waitUntil([&] { return !app.modelLoading(); }, 60000));
    ASSERT_TRUE(waitForFrames(app));
}

// The photograph on show, then "Load Model": the dialog comes up, the path of
// a glTF model is typed into it and Enter pressed, through the dialog's own
// window. The model takes the photograph's place, and the program goes on
// drawing frames after it: the order in which the photograph's memory was
// once used after it was freed.
TEST(VulkanLoadModel, AGltfModelChosenInTheFileDialogWhileThePhotographIsShownIsDrawn) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    clickPanelButton(app, "imageButton");
    ASSERT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
    const QImage photograph = grabFresh(app);
    ASSERT_FALSE(photograph.isNull());

    const auto output = app.aurel->composedOutput();
    const QString model = kFixtures + "/gltf/feature_BaseColor.gltf";
    bool typed = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || typed || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        typed = true;
        QWindow* window = dialog->windowHandle();
        for (const QChar c : model)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    });
    typist.start(20);
    clickPanelButton(app, "modelButton");
    typist.stop();
    ASSERT_TRUE(typed) << "no file dialog came up";
    waitForModel(app);
    // The letters typed into the dialog were the file's name, no viewer keys
    // ("o" cycles the output, "e" swaps the eyes).
    EXPECT_EQ(app.aurel->composedOutput(), output);
    EXPECT_FALSE(app.aurel->eyesSwapped());
    // The pointer left over the quad would put the cursor's ball in front of it.
    moveMouseTo(app, QPoint(2, 2));

    EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::Model);
    EXPECT_EQ(app.aurel->modelEntityCount(), 1u);
    // Frames go on after the swap, and show the red quad in each eye's half.
    ASSERT_TRUE(waitForFrames(app, 6));
    const QImage shown = grabFresh(app);
    ASSERT_FALSE(shown.isNull()) << "no frames after the model was opened";
    EXPECT_TRUE(isRed(shown.pixelColor(shown.width() / 4, shown.height() / 2)));
    EXPECT_TRUE(isRed(shown.pixelColor(3 * shown.width() / 4, shown.height() / 2)));
    EXPECT_GT(changedShare(shown, photograph), 0.5);
    // The cursor follows the imported quad: a surface under the view's middle.
    EXPECT_TRUE(surfaceUnder(app, viewSize(app) * 0.5f).has_value());
    if (HasFailure())
        saveForInspection(shown, "vulkan_load_model_dialog.png");
}

// A second load given while the first is still being read cancels it: only
// the second model is shown.
TEST(VulkanLoadModel, ANewLoadCancelsTheOneStillRunning) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    app.loadModel(kFixtures + "/glb/materials.glb");
    app.loadModel(kFixtures + "/gltf/feature_BaseColor.gltf");
    waitForModel(app);
    // The row of eleven quads would be eleven entities.
    EXPECT_EQ(app.aurel->modelEntityCount(), 1u);
    const QImage shown = grabFresh(app);
    EXPECT_TRUE(isRed(shown.pixelColor(shown.width() / 4, shown.height() / 2)));
}

// A broken file of every format the importer reads, dropped after a model:
// each is refused with the reason in the window, and the model stays.
TEST(VulkanLoadModel, BrokenFilesOfEveryFormatAreRefusedAndTheModelStays) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    app.loadModel(kFixtures + "/glb/materials.glb");
    waitForModel(app);
    const std::size_t parts = app.aurel->modelEntityCount();
    ASSERT_EQ(parts, 11u);
    const QImage before = grabFresh(app);

    for (const char* broken : {"gltf_index_overrun.gltf", "glb_truncated.glb", "obj_garbage.obj",
                               "fbx_garbage.fbx", "ply_short_elements.ply", "gltf_buffer_parent_path.gltf"}) {
        SCOPED_TRACE(broken);
        app.window.statusBar()->clearMessage();
        ASSERT_EQ(dragOntoView(app, kBroken + "/" + broken), testing_support::XdndSource::Outcome::Dropped);
        EXPECT_TRUE(app.window.statusBar()->currentMessage().startsWith("Could not load the model"))
            << app.window.statusBar()->currentMessage().toStdString();
        EXPECT_EQ(app.aurel->modelEntityCount(), parts);
    }
    // A binary STL whose header promises triangles that are not there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile stl(dir.filePath("cut.stl"));
    ASSERT_TRUE(stl.open(QIODevice::WriteOnly));
    QByteArray header(80, 'x');
    const quint32 count = 1000;
    header.append(reinterpret_cast<const char*>(&count), 4);
    stl.write(header + QByteArray(30, '\0'));
    stl.close();
    QString error;
    EXPECT_FALSE(app.openModel(stl.fileName(), &error));
    EXPECT_TRUE(error.startsWith("Could not load the model")) << error.toStdString();
    EXPECT_EQ(app.aurel->modelEntityCount(), parts);
    EXPECT_LT(changedShare(grabFresh(app), before), 0.05);
}

} // namespace

// A model that takes more than a moment to read says how far it got over the
// view; a second one chosen meanwhile takes its place; closing the window
// through the window manager while it reads ends it with nothing shown. Four
// maps of 8192 x 6144 pixels each keep the read slow however fast geometry
// reads.
TEST(VulkanLoadModel, ALongLoadShowsItsProgressIsReplacedAndEndsWithTheWindow) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second model is a copy of the first document, naming the same files.
    const QStringList models{dir.filePath("large texture.gltf"), dir.filePath("second texture.gltf")};
    qt3d_testing::writeSquaresGltf(models[0], {{"Square", {0, 0, 0}}},
                                   {.textured = true, .textureSize = QSize(8192, 6144), .textureMaps = 4});
    ASSERT_TRUE(QFile::copy(models[0], models[1]));

    MessageCapture capture;
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    const auto viewSaysLoading = [&](const QString& path) {
        return app.viewMessage->isVisible() &&
               app.viewMessage->text().startsWith(QStringLiteral("Loading \"%1\": ").arg(path));
    };

    app.loadModel(models[0]);
    ASSERT_TRUE(waitUntil([&] { return viewSaysLoading(models[0]) || !app.modelLoading(); }, 20000));
    ASSERT_TRUE(app.modelLoading()) << "read before its progress was shown";
    app.loadModel(models[1]);
    ASSERT_TRUE(waitUntil([&] { return viewSaysLoading(models[1]) || !app.modelLoading(); }, 20000));
    ASSERT_TRUE(app.modelLoading()) << "read before its progress was shown";

    ASSERT_TRUE(closeThroughWindowManager(app.window.winId()));
    ASSERT_TRUE(waitUntil([&] { return !app.aurel; }, 20000));
    EXPECT_FALSE(app.modelLoading());
    EXPECT_TRUE(capture.texts(QtWarningMsg).filter(QStringLiteral("Could not load")).isEmpty())
        << capture.texts(QtWarningMsg).join("\n").toStdString();
}
