#pragma once

// The Vulkan program's application object, built the way main() builds it
// (QApplication included), and what its tests need to look at it: frames,
// fresh grabs of the 3D view, and where the scene's points land in each eye.

#include "aurel_gui_application.h"
#include "support/xdnd_source.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

struct VulkanProgramUnderTest {
    int argc = 1;
    char name[16] = "Duoscope_Vulkan";
    char* argv[2] = {name, nullptr};
    all::AurelGuiApplication app{argc, argv};
};

namespace vulkan_testing {

// A change is in the window at the latest when the frame after the next one
// has been presented: two frames are in flight.
inline constexpr int kFramesUntilShown = 3;

// The main window shown and the 3D view exposed.
bool waitForView(all::AurelGuiApplication& app, int timeoutMs = 30000);

// Runs the event loop until `count` engine frames have run after this call.
bool waitForFrames(all::AurelGuiApplication& app, int count = kFramesUntilShown, int timeoutMs = 60000);

// The 3D view as the X server shows it, after frames rendered from now on; an
// empty picture when those frames do not come.
QImage grabFresh(all::AurelGuiApplication& app);

// The size of the 3D view in pixels.
glm::vec2 viewSize(all::AurelGuiApplication& app);

// The nearest surface point under `point` (view pixels) seen through the
// centre view over the whole view.
std::optional<glm::vec3> surfaceUnder(all::AurelGuiApplication& app, glm::vec2 point);

// Where `world` lands in each eye's image of `eyeWidth` pixels, x only; the
// right eye's minus the left eye's is the parallax.
float eyeImageX(all::AurelGuiApplication& app, glm::vec3 world, bool rightEye, float eyeWidth);

// The horizontal shift of the right half of a side-by-side image against its
// left half, found over `patch` (in the left half): the shift in
// [-maxShift, maxShift] with the smallest mean difference.
int halvesShift(const QImage& image, QRect patch, int maxShift = 40);

QColor meanColor(const QImage& image, const QRectF& area);

// Drags `path` from another client onto the middle of the 3D view and drops
// it there (a real XDND drag through the X server), while this program's
// event loop runs; then waits for the frames that show what the drop opened.
testing_support::XdndSource::Outcome dragOntoView(all::AurelGuiApplication& app, const QString& path);

// The eyes' colours of the test photograph; every channel differs.
inline const QColor kLeftEye(200, 100, 50);
inline const QColor kRightEye(40, 80, 240);

// Shows a side-by-side photograph of two plain halves, kLeftEye and
// kRightEye, written into `folder`, in place of the bundled one: every pixel
// of an eye's image is then that eye's colour, so the output shows where each
// eye went.
void showEyeColours(all::AurelGuiApplication& app, const QString& folder);

// Moves the real mouse pointer to `point` of the 3D view.
void moveMouseTo(all::AurelGuiApplication& app, QPoint point);

// Drags `path` from another client onto the middle of the 3D view and drops
// it there, while this program's event loop runs; returns once a model it
// opened was read and the frames after that were rendered.
testing_support::XdndSource::Outcome dragOntoView(all::AurelGuiApplication& app, const QString& path);

} // namespace vulkan_testing
