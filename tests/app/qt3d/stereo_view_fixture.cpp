/*
 * Drives a real Qt 3D window for pixel tests and supplies the numbers to judge its images by. The
 * constructor wires the view around one root entity; squares are then hung under that root and
 * camera matrices pushed to the proxy camera. Both grab methods show the window if needed and wait
 * on the shared frame counter before they read an image. The free functions set up a camera,
 * predict the parallax of a point and measure where bright pixels lie, so that prediction and
 * image can be compared.
 */
#include "stereo_view_fixture.h"

#include "common/stereo_camera.h"
#include "opengl_effect.h"
#include "stereo_proxy_camera.h"
#include "stereo_view_wiring.h"
#include "support/window_capture.h"

#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QPlaneMesh>
#include <Qt3DRender/QMaterial>
#include <Qt3DRender/QParameter>

namespace qt3d_testing {

namespace {

constexpr char kFlatVertex[] = R"(#version 150 core
in vec3 vertexPosition;
uniform mat4 mvp;
void main() { gl_Position = mvp * vec4(vertexPosition, 1.0); }
)";

constexpr char kFlatFragment[] = R"(#version 150 core
uniform vec4 flatColor;
out vec4 fragColor;
void main() { fragColor = flatColor; }
)";

} // namespace

StereoView::StereoView(QSize size, StereoOutput output)
    : root(new Qt3DCore::QEntity) {
    window.resize(size);
    const StereoViewWiring wiring = wireStereoView(window, root, output);
    renderer = wiring.renderer;
    proxyCamera = wiring.proxyCamera;
    frames = std::make_unique<FrameCounter>(root);
    window.setRootEntity(root);
}

StereoView::~StereoView() = default;

void StereoView::pushCamera(const all::StereoCamera& camera) {
    pushStereoCamera(*proxyCamera, camera);
}

Qt3DCore::QEntity* StereoView::addSquare(QVector3D centre, float side, QColor color) {
    auto* material = new Qt3DRender::QMaterial;
    material->setEffect(createOpenGLEffect(kFlatVertex, kFlatFragment, material));
    // The parameter's name must match the uniform in kFlatFragment, or the colour never reaches
    // the shader.
    material->addParameter(new Qt3DRender::QParameter(QStringLiteral("flatColor"), color));
    return addSquare(centre, side, material);
}

Qt3DCore::QEntity* StereoView::addSquare(QVector3D centre, float side, Qt3DRender::QMaterial* material) {
    auto* entity = new Qt3DCore::QEntity(root);
    auto* mesh = new Qt3DExtras::QPlaneMesh;
    mesh->setWidth(side);
    mesh->setHeight(side);
    auto* transform = new Qt3DCore::QTransform;
    transform->setTranslation(centre);
    // The plane lies in XZ with its normal along +Y; turn the normal to -Z.
    transform->setRotationX(-90.0f);
    // Components without a parent become children of the entity here, and the entity is a child of
    // the root, so the root frees them all. That includes a caller's material that has no parent
    // yet.
    entity->addComponent(mesh);
    entity->addComponent(transform);
    entity->addComponent(material);
    return entity;
}

QImage StereoView::grabWhen(const std::function<bool(const QImage&)>& accept, int timeoutMs) {
    if (!window.isVisible())
        window.show();
    // Rendering runs behind the scene changes, so the window may still show an older state. A
    // timeout yields a null image. The grab below gets timeoutMs anew, so the whole call can take
    // longer than that.
    if (!frames->waitForFrames(FrameCounter::kFramesUntilShown, timeoutMs))
        return {};
    return testing_support::grabWindowWhen(&window, accept, timeoutMs);
}

QImage StereoView::grabFresh() {
    if (!window.isVisible())
        window.show();
    if (!frames->waitForFrames())
        return {};
    return testing_support::grabWindow(&window);
}

void setUpConvergingCamera(all::StereoCamera& camera, QSize size, float eyeDisparity, float focusPlane) {
    camera.viewShearEnabled = false;
    camera.eyeDisparity = eyeDisparity;
    camera.focusPlane = focusPlane;
    camera.aspectRatio = float(size.width()) / float(size.height());
    // Both updates come after the assignments because the matrices are computed from those fields.
    camera.updateViewMatrices();
    camera.updateProjectionMatrix();
}

double predictedParallaxPixels(const all::StereoCamera& camera, float depth, int eyeWidth) {
    const double p00 = camera.projectionMatrix[0][0];
    // The eyes sit at +x and -x, 2x apart, and the NDC width of 2 covers eyeWidth pixels, so the
    // factors of two cancel. With P00 = 1, disparity 0.4, focus 7, depth 3.5 and width 700 this
    // gives 0.2 * (1/7) * 700 = 20 pixels.
    return p00 * (camera.eyeDisparity / 2.0) * (1.0 / depth - 1.0 / camera.focusPlane) * eyeWidth;
}

double brightCentroidX(const QImage& image, int x0, int x1, int threshold) {
    double sum = 0.0;
    long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > threshold) {
                // Pixels above the threshold count equally, however bright: columns 10, 11 and 12
                // give 11. Limiting x to [x0, x1) lets a caller measure one eye's half of a
                // side-by-side image.
                sum += x;
                ++count;
            }
        }
    return count ? sum / double(count) : -1.0;
}

} // namespace qt3d_testing
