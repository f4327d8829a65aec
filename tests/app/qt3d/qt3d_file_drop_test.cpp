// Files dropped onto the 3D view, and a file that fails to open. One test in a
// program of its own: Qt 3D's scene loader never finishes in a second
// QApplication of one process.
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "support/qt_input.h"
#include "test_models.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int kLoadTimeoutMs = 90000;

// A drag of `path` enters the 3D view and, when accepted, is dropped there.
// The events pass the application's event filters on their way, as the window
// system's drag and drop delivers them to the view's window.
bool dragAndDrop(QWindow* view, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    return drop.isAccepted();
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

    EXPECT_FALSE(dragAndDrop(view, notes)) << "no drop for a file the viewer cannot open";

    // A model that does not load: a message in the window, the showroom stays.
    Qt3DRender::QSceneLoader* showroom = app.qt3d->sceneLoader();
    QSignalSpy failed(&*app.qt3d, &Qt3DImpl::modelLoadFailed);
    ASSERT_TRUE(dragAndDrop(view, broken));
    ASSERT_TRUE(failed.wait(kLoadTimeoutMs));
    EXPECT_EQ(app.qt3d->sceneLoader(), showroom);
    EXPECT_EQ(app.qt3d->sceneLoader()->status(), Qt3DRender::QSceneLoader::Ready);
    ASSERT_NE(app.window.statusBar(), nullptr);
    EXPECT_TRUE(app.window.statusBar()->currentMessage().contains("Could not load the model"))
        << app.window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(app.window.statusBar()->currentMessage().contains(broken));
    EXPECT_TRUE(app.window.isVisible());

    // A model that loads replaces it, framed around its own centre and lit.
    QSignalSpy loaded(&*app.qt3d, &Qt3DImpl::modelLoaded);
    ASSERT_TRUE(dragAndDrop(view, model));
    ASSERT_TRUE(loaded.wait(kLoadTimeoutMs));
    EXPECT_EQ(app.qt3d->modelUrl().toLocalFile(), model);
    EXPECT_NEAR(app.camera.target.x, 3000.0f, 0.5f);
    EXPECT_NEAR(app.camera.target.y, 200.0f, 0.5f);
    EXPECT_NEAR(app.camera.target.z, 500.0f, 0.5f);
    EXPECT_NEAR(app.camera.focusPlane, app.camera.radius, 1e-3f);
    EXPECT_GT(app.camera.nearPlane, 1.0f) << "clip planes follow the model's size";
    EXPECT_TRUE(app.qt3d->headlightEnabled()) << "its own material needs a light";
}

} // namespace
