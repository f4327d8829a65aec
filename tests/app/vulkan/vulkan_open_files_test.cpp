// Files opened in the running Vulkan program the ways a person opens them:
// dragged from another client onto the window (a real XDND drag through the X
// server) and through "Open Photo". What opens is framed or shown; a file that
// does not open says so in the window and leaves what was on show.
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "common/camera_control.h"
#include "common/view_message.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "support/xdnd_source.h"
#include "vulkan_program.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

constexpr int kGroups = 64;
const QColor kLeft(220, 30, 30);
const QColor kRight(30, 30, 220);

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// `groups` magenta objects side by side, together a square 1000 units across
// around (3000, 200, 500), facing the framed view. Each has a material of its
// own from magenta.mtl beside them (magentaMaterials()): the importer gathers
// an OBJ's faces by material, one primitive each.
QByteArray farAwayModel(int groups) {
    QByteArray text = "mtllib magenta.mtl\n";
    const float width = 1000.0f / float(groups);
    for (int g = 0; g < groups; ++g) {
        text += "o Strip" + QByteArray::number(g) + "\nusemtl Magenta" + QByteArray::number(g) + "\n";
        const float x0 = 2500.0f + float(g) * width;
        for (auto [x, y] : {std::pair{0, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{0, 1}})
            text += "v " + QByteArray::number(x0 + float(x) * width) + " " +
                    QByteArray::number(200.0f + 500.0f * float(y)) + " 500\n";
        const auto corner = [&](int i) { return QByteArray::number(4 * g + i); };
        text += "f " + corner(1) + " " + corner(3) + " " + corner(2) + "\n";
        text += "f " + corner(1) + " " + corner(4) + " " + corner(3) + "\n";
    }
    return text;
}

QByteArray magentaMaterials(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "newmtl Magenta" + QByteArray::number(i) + "\nKd 1 0 1\n";
    return text;
}

// A side-by-side photo of a kLeft half and a kRight half.
bool writeEyesPhoto(const QString& path) {
    QImage sideBySide(400, 200, QImage::Format_RGB32);
    sideBySide.fill(kLeft);
    QPainter(&sideBySide).fillRect(200, 0, 200, 200, kRight);
    return sideBySide.save(path);
}

// The lit magenta model, not the grey sky behind it.
bool isModel(QColor c) {
    return c.red() > c.green() + 60 && c.blue() > c.green() + 60;
}

TEST(VulkanOpenFiles, DroppedAndOpenedFilesShowAndFailuresKeepTheView) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.filePath("far away.obj");
    writeFile(model, farAwayModel(kGroups));
    writeFile(dir.filePath("magenta.mtl"), magentaMaterials(kGroups));
    const QString broken = dir.filePath("broken.obj");
    writeFile(broken, QByteArray(300, '\x7f'));
    const QString notes = dir.filePath("notes.txt");
    writeFile(notes, "not a model");
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(writeEyesPhoto(photo));
    const QString truncated = dir.filePath("truncated.png");
    {
        QFile whole(photo);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        writeFile(truncated, whole.readAll().left(200));
    }

    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_TRUE(app.aurel->showsBundledModel());
    EXPECT_FALSE(app.aurel->headlightEnabled()) << "the terrain has its own lights";
    EXPECT_EQ(app.camera.target, glm::vec3(0.0f)) << "the terrain keeps its start view";

    EXPECT_EQ(dragOntoView(app, notes), XdndSource::Outcome::Refused) << "a file the viewer cannot open";

    // A model of many objects: one entity each, framed around its own centre and lit.
    ASSERT_EQ(dragOntoView(app, model), XdndSource::Outcome::Dropped);
    EXPECT_FALSE(app.aurel->showsBundledModel());
    EXPECT_EQ(app.aurel->modelEntityCount(), std::size_t(kGroups));
    EXPECT_NEAR(app.camera.target.x, 3000.0f, 0.5f);
    EXPECT_NEAR(app.camera.target.y, 200.0f, 0.5f);
    EXPECT_NEAR(app.camera.target.z, 500.0f, 0.5f);
    // The focus starts at the centre and from the next frame on follows the
    // surface under the pointer, which the drop left over the model.
    EXPECT_NEAR(app.camera.focusPlane, app.camera.radius, app.camera.radius * 0.02f);
    EXPECT_LE(app.camera.eyeDisparity, app.camera.radius / 30.0f + 1e-3f);
    EXPECT_GT(app.camera.nearPlane, 1.0f) << "clip planes follow the model's size";
    EXPECT_TRUE(app.aurel->headlightEnabled());
    const QImage framed = grabFresh(app);
    EXPECT_GE(app.aurel->algorithm()->drawCount(), uint32_t(kGroups));
    // Side by side: the model's centre in the middle of each eye's half.
    EXPECT_TRUE(isModel(framed.pixelColor(framed.width() / 4, framed.height() / 2)));
    EXPECT_TRUE(isModel(framed.pixelColor(3 * framed.width() / 4, framed.height() / 2)));

    // A model that does not load: said in the window, the model stays.
    ASSERT_EQ(dragOntoView(app, broken), XdndSource::Outcome::Dropped);
    ASSERT_NE(app.window.statusBar(), nullptr);
    EXPECT_TRUE(app.window.statusBar()->currentMessage().contains("Could not load the model"))
        << app.window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(app.aurel->modelEntityCount(), std::size_t(kGroups));
    // The status bar took some of the view's height; the model is still in its middle.
    const QImage kept = grabFresh(app);
    EXPECT_TRUE(isModel(kept.pixelColor(kept.width() / 4, kept.height() / 2)));

    // "Open Photo" from the panel: each eye its own half.
    app.openPhotoDialog = [&] { return photo; };
    auto* openPhoto = app.window.cameraControl->findChild<QPushButton*>("openPhotoButton");
    ASSERT_NE(openPhoto, nullptr);
    sendMousePress(openPhoto, openPhoto->rect().center());
    sendMouseRelease(openPhoto, openPhoto->rect().center());
    EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
    const QImage shown = grabFresh(app);
    EXPECT_TRUE(
        colorNear(meanColor(shown, QRectF(0.2 * shown.width(), 0.4 * shown.height(), 10, 10)), kLeft, 12));
    EXPECT_TRUE(
        colorNear(meanColor(shown, QRectF(0.7 * shown.width(), 0.4 * shown.height(), 10, 10)), kRight, 12));

    // A photo that does not open: said over the view, the photo stays.
    ASSERT_EQ(dragOntoView(app, truncated), XdndSource::Outcome::Dropped);
    ASSERT_NE(app.viewMessage, nullptr);
    EXPECT_TRUE(app.viewMessage->isVisible());
    EXPECT_TRUE(app.viewMessage->text().contains("Could not open the photo"))
        << app.viewMessage->text().toStdString();
    EXPECT_LT(changedShare(grabFresh(app), shown), 0.02);
    if (HasFailure()) {
        saveForInspection(framed, "vulkan_open_files_model.png");
        saveForInspection(shown, "vulkan_open_files_photo.png");
    }
}

// Each kind of file dropped while the other is on show: the model takes the
// photograph's place and the photograph the model's, and the program goes on
// drawing after each drop.
TEST(VulkanOpenFiles, AModelDroppedOnThePhotographAndAPhotoDroppedOnTheModelTakeTheView) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.filePath("far away.obj");
    writeFile(model, farAwayModel(kGroups));
    writeFile(dir.filePath("magenta.mtl"), magentaMaterials(kGroups));
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(writeEyesPhoto(photo));

    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    auto* imageButton = app.window.cameraControl->findChild<QPushButton*>("imageButton");
    ASSERT_NE(imageButton, nullptr);
    sendMousePress(imageButton, imageButton->rect().center());
    sendMouseRelease(imageButton, imageButton->rect().center());
    ASSERT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
    const QImage photograph = grabFresh(app);
    ASSERT_FALSE(photograph.isNull());

    ASSERT_EQ(dragOntoView(app, model), XdndSource::Outcome::Dropped);
    EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::Model);
    EXPECT_EQ(app.aurel->modelEntityCount(), std::size_t(kGroups));
    const QImage framed = grabFresh(app);
    ASSERT_FALSE(framed.isNull()) << "no frames after the model was dropped";
    EXPECT_TRUE(isModel(framed.pixelColor(framed.width() / 4, framed.height() / 2)));
    EXPECT_TRUE(isModel(framed.pixelColor(3 * framed.width() / 4, framed.height() / 2)));
    EXPECT_GT(changedShare(framed, photograph), 0.5);

    ASSERT_EQ(dragOntoView(app, photo), XdndSource::Outcome::Dropped);
    EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
    const QImage shown = grabFresh(app);
    ASSERT_FALSE(shown.isNull()) << "no frames after the photo was dropped";
    EXPECT_TRUE(
        colorNear(meanColor(shown, QRectF(0.2 * shown.width(), 0.4 * shown.height(), 10, 10)), kLeft, 12));
    EXPECT_TRUE(
        colorNear(meanColor(shown, QRectF(0.7 * shown.width(), 0.4 * shown.height(), 10, 10)), kRight, 12));
    EXPECT_TRUE(app.window.isVisible());
    if (HasFailure()) {
        saveForInspection(framed, "vulkan_drop_model_on_photo.png");
        saveForInspection(shown, "vulkan_drop_photo_on_model.png");
    }
}

} // namespace
