#pragma once

// A real Qt 3D window with the stereo frame graph, proxy camera and composed
// output wired by the viewer's own wiring function, for tests that read back
// pixels.

#include "frame_counter.h"
#include "stereo_forward_renderer.h"
#include "common/stereo_output.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QVector3D>
#include <Qt3DExtras/Qt3DWindow>
#include <functional>
#include <memory>

namespace all {
class StereoCamera;
}
namespace Qt3DCore {
class QEntity;
}
namespace Qt3DRender {
class QMaterial;
}
class QStereoProxyCamera;

namespace qt3d_testing {

class StereoView {
public:
    StereoView(QSize size, StereoOutput output);
    ~StereoView();

    // Hands the camera's matrices to the proxy camera the way the viewer does.
    void pushCamera(const all::StereoCamera& camera);

    // A flat square facing -Z (towards a camera looking along +Z), drawn in one
    // flat colour without lighting.
    Qt3DCore::QEntity* addSquare(QVector3D centre, float side, QColor color);
    // The same square with a material of the caller's.
    Qt3DCore::QEntity* addSquare(QVector3D centre, float side, Qt3DRender::QMaterial* material);

    // Shows the window, waits for a frame rendered after every change made so
    // far, then grabs until `accept` holds: an earlier frame never satisfies it.
    QImage grabWhen(const std::function<bool(const QImage&)>& accept, int timeoutMs = 20000);
    // Shows the window and grabs once, a frame rendered after every change so far.
    QImage grabFresh();

    Qt3DExtras::Qt3DWindow window;
    Qt3DCore::QEntity* root = nullptr;
    QStereoForwardRenderer* renderer = nullptr;
    QStereoProxyCamera* proxyCamera = nullptr;
    std::unique_ptr<FrameCounter> frames;
};

// A camera at the origin looking along +Z that converges in the projection,
// as the Qt 3D viewer's does, for a window of `size`.
void setUpConvergingCamera(all::StereoCamera& camera, QSize size, float eyeDisparity, float focusPlane);

// How far, in pixels of an eye image `eyeWidth` wide, a point straight ahead at
// `depth` lies further right in the left eye's image than in the right eye's:
// the eyes put it at NDC x = +/- P00 * (d/2) * (1/D - 1/F). Zero on the focus
// plane, positive nearer, negative farther.
double predictedParallaxPixels(const all::StereoCamera& camera, float depth, int eyeWidth);

// Mean x of the pixels in [x0, x1) whose brightest channel exceeds `threshold`;
// -1 when there are none.
double brightCentroidX(const QImage& image, int x0, int x1, int threshold = 128);

} // namespace qt3d_testing
