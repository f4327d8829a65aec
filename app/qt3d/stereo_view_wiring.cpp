/*
 * Builds the stereo view once, then keeps its cameras up to date. The wiring function returns the
 * renderer and the proxy camera it has just attached to it, so later camera changes need only be
 * pushed into that proxy.
 */
#include "stereo_view_wiring.h"

#include "common/stereo_camera.h"
#include "common/window_screen_rows.h"
#include "matrix_conversion.h"
#include "stereo_forward_renderer.h"
#include "stereo_proxy_camera.h"

#include <QPointer>
#include <Qt3DCore/QEntity>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QPickingSettings>
#include <Qt3DRender/QRenderSettings>

StereoViewWiring wireStereoView(Qt3DExtras::Qt3DWindow& window, Qt3DCore::QEntity* root,
                                StereoOutput output) {
    auto* renderer = new QStereoForwardRenderer;
    window.setActiveFrameGraph(renderer);
    window.renderSettings()->pickingSettings()->setPickMethod(Qt3DRender::QPickingSettings::TrianglePicking);
    renderer->createOutputEntity(root);
    renderer->setStereoOutput(output);
    const auto followWindowSize = [&window, renderer] {
        // An 800 by 600 window at a pixel ratio of 1.5 gets 1200 by 900 targets.
        renderer->setEyeTargetSize(window.size() * window.devicePixelRatio());
    };
    // With the renderer as context object, the connection ends when it is destroyed, so the
    // captured raw pointer is not used afterwards.
    QObject::connect(&window, &QWindow::widthChanged, renderer, followWindowSize);
    QObject::connect(&window, &QWindow::heightChanged, renderer, followWindowSize);
    // The signals report only later changes, so the starting size is set by hand.
    followWindowSize();
    // Interleaved outputs alternate the eyes by screen row or column.
    new WindowScreenRows(
        &window, [renderer = QPointer<QStereoForwardRenderer>(renderer)](int top, int height, int left) {
            // No connection context guards this callback; the QPointer turns null once the
            // renderer is destroyed.
            if (renderer)
                renderer->setWindowRows(top, height, left);
        });

    auto* proxyCamera = new QStereoProxyCamera(root);
    renderer->setCamera(proxyCamera);
    return {renderer, proxyCamera};
}

void pushStereoCamera(QStereoProxyCamera& proxyCamera, const all::StereoCamera& camera) {
    proxyCamera.setViewMatrices(toQMatrix4x4(camera.leftViewMatrix), toQMatrix4x4(camera.rightViewMatrix));
    pushStereoProjection(proxyCamera, camera);
}

void pushStereoProjection(QStereoProxyCamera& proxyCamera, const all::StereoCamera& camera) {
    // With a shift of 0.01, a left-eye point at x = 0.03, z = -3 moves to 0.03 - 0.03 = 0, the
    // centre line.
    proxyCamera.setProjection(toQMatrix4x4(camera.projectionMatrix), camera.focusShift());
}
