// Files that are no regular file of a readable size, opened in the running
// Qt 3D program the ways a person opens files: dragged onto the window through
// the X server, chosen in "Load Model" and in "Open Photo". Each is refused at
// once with its reason where the user looks, and the showroom stays. One test
// in a program of its own: Qt 3D's scene loader never finishes in a second
// QApplication of one process.
#include "common/camera_control.h"
#include "common/view_message.h"
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "support/command_line_cases.h"
#include "support/qt_input.h"
#include "support/xdnd_source.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int kLoadTimeoutMs = 90000;

XdndSource::Outcome dragOntoView(all::Qt3DGuiApplication& app, const QString& path) {
    QWindow* view = app.window.renderWindow;
    const QPoint at = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2));
    XdndSource source(app.window.winId(), at, path);
    waitUntil([&] { return source.outcome() != XdndSource::Outcome::Running; }, 30000);
    return source.outcome();
}

enum class Way { Drop, Chosen };

TEST(Qt3DSpecialFiles, DroppedAndChosenSpecialFilesAreRefusedAndTheShowroomStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSpecialFiles(dir.path()));

    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    QWindow* view = app.window.renderWindow;
    ASSERT_TRUE(waitUntil([&] { return view->isExposed(); }));
    ASSERT_TRUE(
        waitUntil([&] { return app.qt3d->sceneLoader()->status() == Qt3DRender::QSceneLoader::Ready; },
                  kLoadTimeoutMs));
    Qt3DRender::QSceneLoader* showroom = app.qt3d->sceneLoader();

    for (const Way way : {Way::Drop, Way::Chosen}) {
        for (const char* suffix : {"obj", "png"}) {
            const bool photo = QLatin1String(suffix) == QLatin1String("png");
            for (const SpecialFile& file : specialFiles(QLatin1String(suffix))) {
                const QString path = dir.filePath(file.fileName);
                SCOPED_TRACE((way == Way::Drop ? "dropped " : "chosen ") + path.toStdString());
                QSignalSpy failed(&*app.qt3d,
                                  photo ? &Qt3DImpl::photoLoadFailed : &Qt3DImpl::modelLoadFailed);
                if (way == Way::Drop) {
                    ASSERT_EQ(dragOntoView(app, path), XdndSource::Outcome::Dropped);
                } else {
                    // The panel's button, with the file a dialog would have given.
                    (photo ? app.openPhotoDialog : app.openModelDialog) = [&] { return path; };
                    auto* button = app.window.cameraControl->findChild<QPushButton*>(photo ? "openPhotoButton"
                                                                                           : "modelButton");
                    ASSERT_NE(button, nullptr);
                    sendMousePress(button, button->rect().center());
                    sendMouseRelease(button, button->rect().center());
                }
                // A photo is refused within the same event; a model by the importer's
                // thread, which reads through the same check before any parser runs.
                ASSERT_TRUE(waitUntil([&] { return failed.count() > 0; }, kLoadTimeoutMs));
                ASSERT_EQ(failed.count(), 1);
                const QString message = failed.first().first().toString();
                EXPECT_TRUE(message.contains(path)) << message.toStdString();
                EXPECT_TRUE(message.contains(file.reason)) << message.toStdString();
                const QString shown =
                    photo ? app.viewMessage->text() : app.window.statusBar()->currentMessage();
                EXPECT_EQ(shown, message);
                EXPECT_EQ(app.qt3d->sceneLoader(), showroom);
            }
        }
    }
}

} // namespace
