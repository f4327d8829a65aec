/*
 * Drives the running Vulkan program for the tests and measures what it shows. Waits are polled
 * through waitUntil, and frame numbers from the engine tell when a change has had time to reach
 * the screen, which grabFresh and dragOntoView rely on. surfaceUnder and eyeImageX work from the
 * program's current camera, so they hold only until it moves. halvesShift and meanColor read a
 * grabbed image and nothing else.
 */
#include "vulkan_program.h"

#include "Aurel/cameras/abstract_lens.h"
#include "Aurel/core/aspect_engine.h"
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/core/entity.h"
#include "Aurel/scene/texture_2d.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "common/camera_control.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"

#include <QCursor>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <cmath>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace vulkan_testing {

using namespace testing_support;

// renderWindow is tested for null on each poll, so this can be called before the view exists.
bool waitForView(all::AurelGuiApplication& app, int timeoutMs) {
    return waitUntil(
        [&] {
            return app.window.isVisible() && app.window.renderWindow && app.window.renderWindow->isExposed();
        },
        timeoutMs);
}

bool waitForFrames(all::AurelGuiApplication& app, int count, int timeoutMs) {
    if (!app.aurel)
        return false;
    // Counted from the frame at the time of the call: at frame 120 with a count of 6, the wait
    // ends at frame 126.
    const std::uint64_t target = app.aurel->engine()->frameNumber() + static_cast<std::uint64_t>(count);
    // The engine can go away during the wait, when the window closes, so aurel is tested again on
    // each poll.
    return waitUntil([&] { return app.aurel && app.aurel->engine()->frameNumber() >= target; }, timeoutMs);
}

// Gives a null image if no frames came. The fixed format lets two grabs be compared pixel by
// pixel.
QImage grabFresh(all::AurelGuiApplication& app) {
    // Without the frames, what the window shows may be from before the change.
    if (!waitForFrames(app))
        return {};
    return grabWindow(app.window.renderWindow).convertToFormat(QImage::Format_RGB32);
}

// Puts a two-coloured photo into the texture already in the scene, then clicks the panel's button
// to show it. A failed ASSERT leaves only this function, so the caller runs on.
void showEyeColours(all::AurelGuiApplication& app, const QString& folder) {
    QImage photo(200, 100, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.fillRect(0, 0, 100, 100, kLeftEye);
    painter.fillRect(100, 0, 100, 100, kRightEye);
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("eyes.png"));
    ASSERT_TRUE(photo.save(path));
    Aurel::Texture2D* texture = nullptr;
    // Only direct children of the root are searched.
    for (const auto& child : app.aurel->engine()->rootEntity()->children())
        if (auto* candidate = dynamic_cast<Aurel::Texture2D*>(child.get());
            candidate && candidate->objectName() == "Stereo Image Texture")
            texture = candidate;
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->loadTexture(path.toStdString()));
    auto* button = app.window.cameraControl->findChild<QPushButton*>("imageButton");
    ASSERT_NE(button, nullptr);
    sendMousePress(button, button->rect().center());
    sendMouseRelease(button, button->rect().center());
}

glm::vec2 viewSize(all::AurelGuiApplication& app) {
    return glm::vec2(app.window.renderWindow->width(), app.window.renderWindow->height());
}

namespace {

// A lens of another type gives the identity matrix.
glm::mat4 projectionOf(all::AurelGuiApplication& app) {
    const auto* lens = dynamic_cast<const Aurel::CameraLens*>(app.aurel->proxyCamera()->lens());
    return lens ? lens->projectionMatrix.get() : glm::mat4(1.0f);
}

} // namespace

// point is in the render window's own coordinates, and the ray is cast from the centre view, not
// from either eye.
std::optional<glm::vec3> surfaceUnder(all::AurelGuiApplication& app, glm::vec2 point) {
    const glm::vec2 size = viewSize(app);
    const std::vector<Aurel::RayHit> hits = app.aurel->spatialAspect()->screenCast(
        point, glm::vec4(0.0f, 0.0f, size.x, size.y), app.aurel->proxyCamera()->centerViewMatrix.get(),
        projectionOf(app));
    const Aurel::RayHit* hit = nearestHit(hits);
    if (!hit)
        return std::nullopt;
    return hit->worldIntersection;
}

float eyeImageX(all::AurelGuiApplication& app, glm::vec3 world, bool rightEye, float eyeWidth) {
    const Aurel::StereoProxyCamera* camera = app.aurel->proxyCamera();
    const glm::mat4& view = rightEye ? camera->rightEyeViewMatrix.get() : camera->leftEyeViewMatrix.get();
    const glm::vec4 clip = projectionOf(app) * view * glm::vec4(world, 1.0f);
    // From -1..1 to pixels within that eye's own half: with eyeWidth 640, 0 gives 320 and 0.5
    // gives 480.
    return (clip.x / clip.w + 1.0f) * 0.5f * eyeWidth;
}

// Finds the shift at which the right half best matches a patch of the left. With a width of 800, a
// detail at x 100 and again at 510 gives 10. The patch must lie inside the image.
int halvesShift(const QImage& image, QRect patch, int maxShift) {
    const int half = image.width() / 2;
    double best = std::numeric_limits<double>::max();
    int bestShift = 0;
    for (int shift = -maxShift; shift <= maxShift; ++shift) {
        double sum = 0.0;
        int count = 0;
        for (int y = patch.top(); y <= patch.bottom(); y += 2)
            for (int x = patch.left(); x <= patch.right(); ++x) {
                const int xr = x + half + shift;
                // Pixels that would fall outside the right half are left out; dividing by count
                // keeps shifts with fewer pixels comparable.
                if (xr < half || xr >= image.width())
                    continue;
                const QRgb a = image.pixel(x, y);
                const QRgb b = image.pixel(xr, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b));
                ++count;
            }
        // On a tie the earlier, more negative shift stays, so the patch needs some horizontal
        // detail.
        if (count > 0 && sum / count < best) {
            best = sum / count;
            bestShift = shift;
        }
    }
    return bestShift;
}

QColor meanColor(const QImage& image, const QRectF& area) {
    double r = 0, g = 0, b = 0;
    int count = 0;
    const QRect pixels = area.toRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++count;
        }
    // An area wholly outside the image gives an invalid colour.
    if (count == 0)
        return {};
    return QColor(int(r / count + 0.5), int(g / count + 0.5), int(b / count + 0.5));
}

void moveMouseTo(all::AurelGuiApplication& app, QPoint point) {
    QCursor::setPos(app.window.renderWindow->mapToGlobal(point));
    // The pointer moves through the window system, so its position is read back before going on. A
    // timeout is not reported.
    waitUntil([&] { return app.window.renderWindow->mapFromGlobal(QCursor::pos()) == point; });
}

XdndSource::Outcome dragOntoView(all::AurelGuiApplication& app, const QString& path) {
    QWindow* view = app.window.renderWindow;
    const QPoint at = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2));
    XdndSource source(app.window.winId(), at, path);
    waitUntil([&] { return source.outcome() != XdndSource::Outcome::Running; }, 30000);
    // A model is read on a thread of its own: shown, or refused, when the
    // importer answers; what the drop opened is in the frames after that.
    waitUntil([&] { return !app.modelLoading(); }, 60000);
    waitForFrames(app);
    // Tells how the drag ended, not whether the file opened: a broken model can still be Dropped.
    return source.outcome();
}

} // namespace vulkan_testing
