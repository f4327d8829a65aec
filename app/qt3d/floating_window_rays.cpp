/*
 * Casts rays along the left and right edges of both eyes' views on every frame action and turns
 * the answers into two band widths for the renderer. castRays keeps the view-projections and
 * triggers one caster per ray; each caster's answer later fills its own slot in m_bands, and
 * updateBands reduces the slots to one maximum per edge. Casters, bands and the index arithmetic
 * share one layout, edge first, then eye, then row, so a change to one must be made in all.
 */
#include "floating_window_rays.h"

#include "common/floating_window.h"
#include "common/stereo_camera.h"
#include "stereo_forward_renderer.h"
#include "stereo_proxy_camera.h"

#include <Qt3DCore/QEntity>
#include <Qt3DLogic/QFrameAction>
#include <Qt3DRender/QCameraLens>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QRayCaster>
#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <limits>

namespace {

glm::mat4 toGlm(const QMatrix4x4& matrix) {
    // QMatrix4x4 stores its elements column by column, as glm does.
    return glm::make_mat4(matrix.constData());
}

} // namespace

FloatingWindowRays::FloatingWindowRays(Qt3DCore::QEntity* root, QStereoForwardRenderer* renderer,
                                       QStereoProxyCamera* proxyCamera, const all::StereoCamera* camera)
    : QObject(renderer)
    , m_renderer(renderer)
    , m_proxyCamera(proxyCamera)
    , m_camera(camera) {
    for (int i = 0; i < kRays; ++i) {
        auto* caster = new Qt3DRender::QRayCaster(root);
        // A single-shot caster works only when triggered, so castRays alone decides when rays are
        // sent.
        caster->setRunMode(Qt3DRender::QAbstractRayCaster::SingleShot);
        // The composed output's quad and the photograph's halves live in clip
        // space, not in the scene.
        caster->setFilterMode(Qt3DRender::QAbstractRayCaster::DiscardAnyMatchingLayers);
        caster->addLayer(renderer->outputLayer());
        caster->addLayer(renderer->stereoImageLayer());
        root->addComponent(caster);
        // The slot number is captured by value, so each answer finds its own band whatever order
        // the answers arrive in. Passing this as context ends the connection when this object
        // goes.
        connect(caster, &Qt3DRender::QRayCaster::hitsChanged, this,
                [this, i](const Qt3DRender::QAbstractRayCaster::Hits& hits) {
                    // Starting from 0 means an answer without hits clears what the ray asked for
                    // before. Only the nearest hit counts, as it hides those behind it.
                    float band = 0.0f;
                    float nearest = std::numeric_limits<float>::max();
                    for (const Qt3DRender::QRayCasterHit& hit : hits)
                        if (hit.distance() < nearest) {
                            nearest = hit.distance();
                            const QVector3D p = hit.worldIntersection();
                            band = crossedParallaxShare(m_left, m_right, glm::vec3(p.x(), p.y(), p.z()));
                        }
                    m_bands[std::size_t(i)] = band;
                    updateBands();
                });
        m_casters[std::size_t(i)] = caster;
    }
    m_frameAction = new Qt3DLogic::QFrameAction(root);
    root->addComponent(m_frameAction);
    connect(m_frameAction, &Qt3DLogic::QFrameAction::triggered, this, &FloatingWindowRays::castRays);
}

FloatingWindowRays::~FloatingWindowRays() = default;

// Old answers are dropped on every switch, so turning the window on again starts from 0 until new
// rays report.
void FloatingWindowRays::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_bands.fill(0.0f);
    updateBands();
}

void FloatingWindowRays::castRays() {
    // The proxy camera is a QPointer and turns null when deleted. The camera model is a plain
    // pointer, so it has to outlive this object.
    if (!m_enabled || !m_proxyCamera || !m_camera)
        return;
    m_left = toGlm(m_proxyCamera->leftLens->projectionMatrix()) * m_camera->leftViewMatrix;
    m_right = toGlm(m_proxyCamera->rightLens->projectionMatrix()) * m_camera->rightViewMatrix;
    const glm::mat4 inverses[2] = {glm::inverse(m_left), glm::inverse(m_right)};
    for (int i = 0; i < kRays; ++i) {
        // With 9 rows, i = 23 gives edge 23 / 18 = 1, eye (23 / 9) % 2 = 0 and row 5: right edge,
        // left eye, sixth row.
        const int edge = i / (2 * kRows), eye = (i / kRows) % 2, row = i % kRows;
        // Half a pixel of a thousand inside the edge; rows spread over the height.
        const float x = edge == 0 ? -0.999f : 0.999f;
        // Rows sit at the centres of equal strips: row 0 at about 0.889, row 4 at 0 and row 8 at
        // about -0.889.
        const float y = 1.0f - 2.0f * (float(row) + 0.5f) / float(kRows);
        // Clip-space depths -1 and 1 are the near and far planes. The inverse projection leaves a
        // w that has to be divided out to get world positions.
        const glm::vec4 nearPoint = inverses[eye] * glm::vec4(x, y, -1.0f, 1.0f);
        const glm::vec4 farPoint = inverses[eye] * glm::vec4(x, y, 1.0f, 1.0f);
        const glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w;
        const glm::vec3 to = glm::vec3(farPoint) / farPoint.w;
        const glm::vec3 direction = glm::normalize(to - from);
        // The ray ends at the far plane, so geometry the eye cannot see beyond it is not hit.
        m_casters[std::size_t(i)]->trigger(QVector3D(from.x, from.y, from.z),
                                           QVector3D(direction.x, direction.y, direction.z),
                                           glm::length(to - from));
    }
}

void FloatingWindowRays::updateBands() {
    if (!m_renderer)
        return;
    // The first 18 slots belong to the left edge and the last 18 to the right, each holding both
    // eyes. Testing m_enabled here keeps the bands at 0 even if a late answer arrives after
    // switching off.
    const auto half = std::size_t(2 * kRows);
    const float left = m_enabled ? *std::max_element(m_bands.begin(), m_bands.begin() + half) : 0.0f;
    const float right = m_enabled ? *std::max_element(m_bands.begin() + half, m_bands.end()) : 0.0f;
    m_renderer->setFloatingWindowBands(left, right);
}
