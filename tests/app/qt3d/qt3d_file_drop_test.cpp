// Files dropped onto the 3D view from another client (a real XDND drag
// through the X server, aimed at the top-level window), and a file that fails
// to open. One test in a program of its own: Qt 3D's scene loader never
// finishes in a second QApplication of one process.
#include "frame_counter.h"
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "stereo_forward_renderer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "support/xdnd_source.h"
#include "test_models.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int kLoadTimeoutMs = 90000;

// How the importer reports a crash of its reader process: AddressSanitizer
// turns the signal into an exit of its own.
#if defined(__SANITIZE_ADDRESS__)
const QString kReaderCrashed = QStringLiteral("the file's reader stopped without an answer (exit status 1)");
#else
const QString kReaderCrashed = QStringLiteral("the file's reader crashed (SIGSEGV)");
#endif

// Drags `path` from another client onto the middle of the 3D view and drops
// it there, while this program's event loop runs.
XdndSource::Outcome dragOntoView(all::Qt3DGuiApplication& app, const QString& path) {
    QWindow* view = app.window.renderWindow;
    const QPoint at = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2));
    XdndSource source(app.window.winId(), at, path);
    waitUntil([&] { return source.outcome() != XdndSource::Outcome::Running; }, 30000);
    return source.outcome();
}

// The eyes' colours of a photograph of two plain halves.
const QColor kLeftEye(200, 100, 50);
const QColor kRightEye(40, 80, 240);

bool showsEyeColours(const QImage& image) {
    const auto at = [&](double x, double y) {
        return image.pixelColor(int(x * image.width()), int(y * image.height()));
    };
    return colorNear(at(0.25, 0.5), kLeftEye, 10) && colorNear(at(0.75, 0.5), kRightEye, 10);
}

TEST(Qt3DFileDrop, DroppedModelsOpenFramedAndAFailedOneKeepsWhatWasShown) {
    QTemporaryDir dir;
    const QString model = dir.filePath("far away.obj");
    // 1000 units across, far from the origin.
    qt3d_testing::writeSquaresObj(model, {{"Square", {3000, 200, 500}, 500.0f}});
    const QString broken = dir.filePath("broken.fbx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("Kaydara FBX Binary  \0\x1a\0", 23) + QByteArray(40, '\xff'));
    file.close();
    const QString notes = dir.filePath("notes.txt");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));

    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    QWindow* view = app.window.renderWindow;
    ASSERT_TRUE(waitUntil([&] { return view->isExposed(); }));
    ASSERT_TRUE(
        waitUntil([&] { return app.qt3d->sceneLoader()->status() == Qt3DRender::QSceneLoader::Ready; },
                  kLoadTimeoutMs));
    EXPECT_FALSE(app.qt3d->headlightEnabled()) << "the showroom has its own look";
    EXPECT_EQ(app.camera.target, glm::vec3(0.0f)) << "the showroom keeps its start view";

    EXPECT_EQ(dragOntoView(app, notes), XdndSource::Outcome::Refused)
        << "no drop for a file the viewer cannot open";

    // A model that does not load: a message in the window, the showroom stays.
    Qt3DRender::QSceneLoader* showroom = app.qt3d->sceneLoader();
    QSignalSpy failed(&*app.qt3d, &Qt3DImpl::modelLoadFailed);
    ASSERT_EQ(dragOntoView(app, broken), XdndSource::Outcome::Dropped);
    ASSERT_TRUE(failed.wait(kLoadTimeoutMs));
    EXPECT_EQ(app.qt3d->sceneLoader(), showroom);
    EXPECT_EQ(app.qt3d->sceneLoader()->status(), Qt3DRender::QSceneLoader::Ready);
    ASSERT_NE(app.window.statusBar(), nullptr);
    EXPECT_TRUE(app.window.statusBar()->currentMessage().contains("Could not load the model"))
        << app.window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(app.window.statusBar()->currentMessage().contains(broken));
    EXPECT_TRUE(app.window.isVisible());

    // One that crashes assimp's FBX reader costs its reader process, not the
    // viewer: the message names the crash, the showroom stays.
    const QString crashing = QStringLiteral(DUOSCOPE_ASSIMP_FAULTS_DIR "/fbx_layer_of_no_texture.fbx");
    ASSERT_EQ(dragOntoView(app, crashing), XdndSource::Outcome::Dropped);
    ASSERT_TRUE(failed.wait(kLoadTimeoutMs));
    EXPECT_TRUE(app.window.statusBar()->currentMessage().contains(kReaderCrashed))
        << app.window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(app.qt3d->sceneLoader(), showroom);
    EXPECT_TRUE(app.window.isVisible());

    // A model that loads replaces it, framed around its own centre and lit.
    QSignalSpy loaded(&*app.qt3d, &Qt3DImpl::modelLoaded);
    ASSERT_EQ(dragOntoView(app, model), XdndSource::Outcome::Dropped);
    ASSERT_TRUE(loaded.wait(kLoadTimeoutMs));
    EXPECT_EQ(app.qt3d->modelUrl().toLocalFile(), model);
    EXPECT_NEAR(app.camera.target.x, 3000.0f, 0.5f);
    EXPECT_NEAR(app.camera.target.y, 200.0f, 0.5f);
    EXPECT_NEAR(app.camera.target.z, 500.0f, 0.5f);
    EXPECT_NEAR(app.camera.focusPlane, app.camera.radius, 1e-3f);
    EXPECT_GT(app.camera.nearPlane, 1.0f) << "clip planes follow the model's size";
    EXPECT_TRUE(app.qt3d->headlightEnabled()) << "its own material needs a light";

    // A photograph dropped while a model is shown takes the view, each half in
    // its eye, in the frames after the drop.
    qt3d_testing::FrameCounter frames(app.qt3d->root());
    const QString photo = dir.filePath("eyes.png");
    QImage sideBySide(200, 100, QImage::Format_RGB32);
    sideBySide.fill(kLeftEye);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            sideBySide.setPixelColor(x, y, kRightEye);
    ASSERT_TRUE(sideBySide.save(photo));
    QSignalSpy photoLoaded(&*app.qt3d, &Qt3DImpl::photoLoaded);
    ASSERT_EQ(dragOntoView(app, photo), XdndSource::Outcome::Dropped);
    ASSERT_TRUE(photoLoaded.count() > 0 || photoLoaded.wait(kLoadTimeoutMs));
    EXPECT_EQ(app.qt3d->renderer()->mode(), QStereoForwardRenderer::Mode::StereoImage);
    ASSERT_TRUE(frames.waitForFrames());
    QImage shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = grabScreenArea(view);
            return showsEyeColours(shown);
        },
        20000))
        << "the dropped photograph is not on show";
    const QImage photograph = shown;

    // A model dropped while the photograph is shown: the model comes back in
    // its place, and the program keeps drawing.
    const QString second = dir.filePath("second.obj");
    qt3d_testing::writeSquaresObj(second, {{"Square", {0, 0, 0}, 2.0f}});
    QSignalSpy secondLoaded(&*app.qt3d, &Qt3DImpl::modelLoaded);
    ASSERT_EQ(dragOntoView(app, second), XdndSource::Outcome::Dropped);
    ASSERT_TRUE(secondLoaded.count() > 0 || secondLoaded.wait(kLoadTimeoutMs));
    EXPECT_EQ(app.qt3d->modelUrl().toLocalFile(), second);
    EXPECT_EQ(app.qt3d->renderer()->mode(), QStereoForwardRenderer::Mode::Scene);
    ASSERT_TRUE(frames.waitForFrames());
    EXPECT_TRUE(waitUntil([&] { return changedShare(grabScreenArea(view), photograph) > 0.5; }, 20000))
        << "the photograph is still on show";
    EXPECT_TRUE(app.window.isVisible());
    if (HasFailure())
        saveForInspection(grabScreenArea(view), "qt3d_file_drop_last.png");
}

} // namespace
