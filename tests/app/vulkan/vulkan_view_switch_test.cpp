// Switching what the running Vulkan program shows the way a person does: the
// photograph from the panel, then a model dropped onto the window. The drop
// destroys the old model and switches the view back in one go, so the frames
// after it must not look at the mesh renderers that went (the AddressSanitizer
// run of this test catches any read of them).
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "common/camera_control.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "support/xdnd_source.h"
#include "vulkan_program.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

// A magenta square in front of the framed view, in `parts` objects of a
// material each (from magenta.mtl beside it): one mesh renderer each, as the
// importer gathers an OBJ's faces by material.
QByteArray squareModel(int parts) {
    QByteArray text = "mtllib magenta.mtl\n";
    for (int p = 0; p < parts; ++p) {
        text += "o Part" + QByteArray::number(p) + "\nusemtl Magenta" + QByteArray::number(p) + "\n";
        const float x0 = -1.0f + 2.0f * float(p) / float(parts);
        const float x1 = -1.0f + 2.0f * float(p + 1) / float(parts);
        for (auto [x, y] :
             {std::pair{x0, -1.0f}, std::pair{x1, -1.0f}, std::pair{x1, 1.0f}, std::pair{x0, 1.0f}})
            text += "v " + QByteArray::number(x) + " " + QByteArray::number(y) + " 0\n";
        const auto corner = [&](int i) { return QByteArray::number(4 * p + i); };
        text += "f " + corner(1) + " " + corner(2) + " " + corner(3) + "\n";
        text += "f " + corner(1) + " " + corner(3) + " " + corner(4) + "\n";
    }
    return text;
}

void clickPanelButton(all::AurelGuiApplication& app, const char* name) {
    auto* button = app.window.cameraControl->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    sendMousePress(button, button->rect().center());
    sendMouseRelease(button, button->rect().center());
}

TEST(VulkanViewSwitch, ModelsDroppedWhileThePhotographIsShownReplaceTheOldModel) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("first.obj");
    const QString second = dir.filePath("second.obj");
    for (const auto& [path, parts] : {std::pair{first, 8}, std::pair{second, 5}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(squareModel(parts));
    }
    {
        QFile material(dir.filePath("magenta.mtl"));
        ASSERT_TRUE(material.open(QIODevice::WriteOnly));
        for (int i = 0; i < 8; ++i)
            material.write("newmtl Magenta" + QByteArray::number(i) + "\nKd 1 0 1\n");
    }

    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));

    // Twice: the bundled model goes the first time, a dropped one the second.
    // What is drawn besides the model (the cursor) stays the same.
    std::optional<int64_t> besidesTheModel;
    for (const auto& [path, parts] : {std::pair{first, 8}, std::pair{second, 5}}) {
        SCOPED_TRACE(path.toStdString());
        clickPanelButton(app, "imageButton");
        ASSERT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
        ASSERT_TRUE(waitForFrames(app));
        ASSERT_EQ(dragOntoView(app, path), XdndSource::Outcome::Dropped);
        EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::Model);
        EXPECT_EQ(app.aurel->modelEntityCount(), std::size_t(parts));
        const QImage shown = grabFresh(app);
        // Each part is drawn once, nothing of the old model remains, and the
        // square fills the middle of each eye's half.
        const int64_t others = int64_t(app.aurel->algorithm()->drawCount()) - parts;
        EXPECT_GE(others, 0);
        if (besidesTheModel) {
            EXPECT_EQ(others, *besidesTheModel);
        }
        besidesTheModel = others;
        for (int quarter : {1, 3}) {
            const QColor c = shown.pixelColor(quarter * shown.width() / 4, shown.height() / 2);
            EXPECT_TRUE(c.red() > c.green() + 60 && c.blue() > c.green() + 60)
                << "quarter " << quarter << ": " << c.name().toStdString();
        }
        if (HasFailure())
            saveForInspection(shown, "vulkan_view_switch.png");
    }
}

} // namespace
