// DUOSCOPE_STEREO_OUTPUT in the Vulkan program: the left eye alone is the
// side-by-side output's left half at full width; the anaglyph takes red and
// green from the left eye and blue mostly from the right eye.
#include "Aurel/gui/render/stereo_forward_algorithm.h"
#include "common/camera_control.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

// The view in `output`, the cursor switched off, after a fresh frame.
QImage viewIn(const char* output, Aurel::StereoOutputMode expectedMode,
              all::StereoViewLayout expectedLayout) {
    qputenv("DUOSCOPE_STEREO_OUTPUT", output);
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    EXPECT_TRUE(waitForView(app));
    EXPECT_EQ(app.aurel->algorithm()->outputMode.get(), expectedMode) << output;
    EXPECT_EQ(app.aurel->pickingLayer()->viewLayout(), expectedLayout) << output;
    auto* toggle = app.window.cameraControl->findChild<QPushButton*>("cursorButton");
    sendMousePress(toggle, toggle->rect().center());
    sendMouseRelease(toggle, toggle->rect().center());
    EXPECT_FALSE(app.aurel->pickingLayer()->pickingEnabled);
    QImage image = grabFresh(app);
    saveForInspection(image, QStringLiteral("vulkan_output_%1.png").arg(output));
    return image;
}

TEST(VulkanStereoOutput, LeftEyeRightEyeAndAnaglyphShowWhatTheySay) {
    const QImage sideBySide =
        viewIn("side-by-side", Aurel::StereoOutputMode::SideBySide, all::StereoViewLayout::SideBySide);
    const QImage left =
        viewIn("left-eye", Aurel::StereoOutputMode::LeftEyeOnly, all::StereoViewLayout::LeftEye);
    const QImage right =
        viewIn("right-eye", Aurel::StereoOutputMode::RightEyeOnly, all::StereoViewLayout::RightEye);
    const QImage anaglyph =
        viewIn("anaglyph", Aurel::StereoOutputMode::Anaglyph, all::StereoViewLayout::Centre);
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    ASSERT_EQ(left.size(), sideBySide.size());
    ASSERT_EQ(anaglyph.size(), left.size());

    const double w = left.width(), h = left.height();
    for (double fy : {0.25, 0.5, 0.75})
        for (double fx : {0.2, 0.5, 0.8}) {
            SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(fx).arg(fy).toStdString());
            // The left eye over the whole view is the left half, stretched.
            const QRectF whole((fx - 0.05) * w, (fy - 0.05) * h, 0.1 * w, 0.1 * h);
            const QRectF inHalf((fx - 0.05) * w / 2, (fy - 0.05) * h, 0.05 * w, 0.1 * h);
            const QColor leftEye = meanColor(left, whole);
            const QColor rightEye = meanColor(right, whole);
            EXPECT_TRUE(colorNear(leftEye, meanColor(sideBySide, inHalf), 12))
                << leftEye.name().toStdString() << " " << meanColor(sideBySide, inHalf).name().toStdString();
            const QRectF inRightHalf(w / 2 + (fx - 0.05) * w / 2, (fy - 0.05) * h, 0.05 * w, 0.1 * h);
            EXPECT_TRUE(colorNear(rightEye, meanColor(sideBySide, inRightHalf), 12));

            const QColor mixed = meanColor(anaglyph, whole);
            EXPECT_NEAR(mixed.red(), leftEye.red(), 8);
            EXPECT_NEAR(mixed.green(), leftEye.green(), 8);
            const double blue = 0.15 * rightEye.red() + 0.15 * rightEye.green() + 0.7 * rightEye.blue();
            EXPECT_NEAR(mixed.blue(), blue, 8);
        }
}

} // namespace
