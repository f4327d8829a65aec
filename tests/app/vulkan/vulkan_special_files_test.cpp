// Files that are no regular file of a readable size, opened in the running
// Vulkan program the ways a person opens files: dragged onto the window
// through the X server, and chosen in "Open Photo". Each is refused at once
// with its reason where the user looks, and what was on show stays.
#include "common/camera_control.h"
#include "common/view_message.h"
#include "support/command_line_cases.h"
#include "support/qt_input.h"
#include "support/xdnd_source.h"
#include "vulkan_program.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

QString shownMessage(all::AurelGuiApplication& app, bool photo) {
    if (photo)
        return app.viewMessage && app.viewMessage->isVisible() ? app.viewMessage->text() : QString();
    return app.window.statusBar() ? app.window.statusBar()->currentMessage() : QString();
}

TEST(VulkanSpecialFiles, DroppedAndChosenSpecialFilesAreRefusedAndTheViewStays) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSpecialFiles(dir.path()));

    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    ASSERT_TRUE(app.aurel->showsBundledModel());

    for (const char* suffix : {"obj", "png"}) {
        const bool photo = QLatin1String(suffix) == QLatin1String("png");
        for (const SpecialFile& file : specialFiles(QLatin1String(suffix))) {
            SCOPED_TRACE(file.fileName.toStdString());
            const QString path = dir.filePath(file.fileName);
            ASSERT_EQ(dragOntoView(app, path), XdndSource::Outcome::Dropped);
            const QString message = shownMessage(app, photo);
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
            EXPECT_TRUE(message.contains(file.reason)) << message.toStdString();
            EXPECT_TRUE(app.aurel->showsBundledModel());
            EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::Model);
        }
    }

    // "Open Photo" from the panel, with the file a dialog would have given.
    auto* openPhoto = app.window.cameraControl->findChild<QPushButton*>("openPhotoButton");
    ASSERT_NE(openPhoto, nullptr);
    for (const SpecialFile& file : specialFiles(QStringLiteral("png"))) {
        SCOPED_TRACE(file.fileName.toStdString());
        const QString path = dir.filePath(file.fileName);
        app.openPhotoDialog = [&] { return path; };
        app.viewMessage->hide();
        sendMousePress(openPhoto, openPhoto->rect().center());
        sendMouseRelease(openPhoto, openPhoto->rect().center());
        waitForFrames(app);
        const QString message = shownMessage(app, true);
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(file.reason)) << message.toStdString();
        EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::Model);
    }
}

} // namespace
