// The 3D cursor of the Vulkan program, moved by the real mouse pointer: on
// the terrain under the mouse in either half of the side-by-side output,
// hidden and restored by the panel's toggle, parked far away outside the view.
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "common/camera_control.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <QPushButton>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

// The terrain point the mouse at `point` is over, through the eye whose half it is in.
std::optional<glm::vec3> surfaceThroughEye(all::AurelGuiApplication& app, glm::vec2 point) {
    const glm::vec2 size = viewSize(app);
    const bool right = point.x >= size.x / 2;
    const auto* camera = app.aurel->proxyCamera();
    const auto* lens = dynamic_cast<const Aurel::CameraLens*>(camera->lens());
    const glm::vec4 viewport(right ? size.x / 2 : 0.0f, 0.0f, size.x / 2, size.y);
    const auto hits = app.aurel->spatialAspect()->screenCast(
        point, viewport, right ? camera->rightEyeViewMatrix.get() : camera->leftEyeViewMatrix.get(),
        lens->projectionMatrix.get());
    const Aurel::RayHit* hit = nearestHit(hits);
    return hit ? std::optional<glm::vec3>(hit->worldIntersection) : std::nullopt;
}

bool whiteish(QColor c) {
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

TEST(VulkanCursor, SitsOnTheTerrainUnderTheMouseTogglesAndParksOutsideTheView) {
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    Aurel::SrtTransform* cursor = app.aurel->cursor().transform;
    ASSERT_NE(cursor, nullptr);
    const glm::vec2 size = viewSize(app);

    for (const glm::vec2 point :
         {glm::vec2(size.x * 0.3f, size.y * 0.4f), glm::vec2(size.x * 0.8f, size.y * 0.6f)}) {
        SCOPED_TRACE(point.x);
        moveMouseTo(app, QPoint(int(point.x), int(point.y)));
        const std::optional<glm::vec3> surface = surfaceThroughEye(app, point);
        ASSERT_TRUE(surface.has_value()) << "no terrain under the mouse";
        ASSERT_TRUE(waitForFrames(app));
        EXPECT_LT(glm::distance(cursor->translation.get(), *surface), 0.05f);
        const float scale = cursor->scale.get().x;
        EXPECT_GE(scale, 0.01f);
        EXPECT_LE(scale, 1.0f);
        // The ball is drawn where the mouse is.
        const QImage image = grabFresh(app);
        saveForInspection(image, QStringLiteral("vulkan_cursor_%1.png").arg(int(point.x)));
        const QColor underMouse = meanColor(image, QRectF(point.x - 2, point.y - 2, 5, 5));
        EXPECT_TRUE(whiteish(underMouse)) << underMouse.name().toStdString();
    }

    // Off: hidden at once and no longer moved; on: back at the next frame.
    const QPoint mouse(int(size.x * 0.3f), int(size.y * 0.4f));
    moveMouseTo(app, mouse);
    ASSERT_TRUE(waitForFrames(app));
    auto* toggle = app.window.cameraControl->findChild<QPushButton*>("cursorButton");
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isChecked());
    sendMousePress(toggle, toggle->rect().center());
    sendMouseRelease(toggle, toggle->rect().center());
    EXPECT_EQ(cursor->scale.get(), glm::vec3(0.0f));
    EXPECT_FALSE(app.aurel->pickingLayer()->pickingEnabled);
    const QImage hidden = grabFresh(app);
    EXPECT_FALSE(whiteish(meanColor(hidden, QRectF(mouse.x() - 2, mouse.y() - 2, 5, 5))));
    EXPECT_EQ(cursor->scale.get(), glm::vec3(0.0f)) << "frames leave a hidden cursor alone";

    sendMousePress(toggle, toggle->rect().center());
    sendMouseRelease(toggle, toggle->rect().center());
    ASSERT_TRUE(waitForFrames(app, 1));
    EXPECT_GT(cursor->scale.get().x, 0.0f);
    const QImage shown = grabFresh(app);
    EXPECT_TRUE(whiteish(meanColor(shown, QRectF(mouse.x() - 2, mouse.y() - 2, 5, 5))));

    // Outside the view (over the panel): the far point under the mouse, full scale 10.
    moveMouseTo(app, QPoint(int(size.x) + 40, int(size.y / 2)));
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_EQ(cursor->scale.get(), glm::vec3(10.0f));
    const glm::vec4 inView =
        app.aurel->proxyCamera()->centerViewMatrix.get() * glm::vec4(cursor->translation.get(), 1.0f);
    EXPECT_NEAR(-inView.z, app.camera.farPlane, app.camera.farPlane * 0.01f);
}

} // namespace
