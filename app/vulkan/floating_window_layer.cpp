/*
 * Measures, frame by frame, how far objects at the left and right window edges stand out towards
 * the viewer, and hands the result to the stereo algorithm as two bands, left edge in x and right
 * edge in y. onFrame calls bandAtEdge for each edge, which casts rays for both eyes and keeps the
 * largest value. The hit list is a scratch buffer shared by all these casts.
 */
#include "floating_window_layer.h"

#include "Aurel/cameras/camera_lens.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/cameras/stereo_camera.h"
#include "common/floating_window.h"
#include "picking_application_layer.h"

#include <QWindow>
#include <algorithm>

FloatingWindowLayer::FloatingWindowLayer(Aurel::SpatialAspect* spatialAspect, QWindow* window,
                                         Aurel::StereoCamera* camera,
                                         Aurel::StereoForwardAlgorithm* algorithm)
    : m_spatialAspect(spatialAspect)
    , m_window(window)
    , m_camera(camera)
    , m_algorithm(algorithm) {
    setObjectName("Floating Window Layer");
}

FloatingWindowLayer::~FloatingWindowLayer() = default;

void FloatingWindowLayer::setEnabled(bool enabled) {
    m_enabled = enabled;
    // onFrame returns early while the layer is off, so the last bands would stay in force if they
    // were not cleared here.
    if (!enabled && m_algorithm)
        m_algorithm->floatingWindowBands.set(glm::vec2(0.0f));
}

void FloatingWindowLayer::onFrame() {
    if (!m_enabled || !m_spatialAspect || !m_window || !m_camera || !m_algorithm)
        return;
    // The projection is read from a CameraLens; with another kind of lens the cast gives null and
    // the bands stay as they were.
    const auto* lens = dynamic_cast<const Aurel::CameraLens*>(m_camera->lens());
    const float width = float(m_window->width());
    const float height = float(m_window->height());
    // At a width of 1 both sample columns would be x = 0.5, so there would be no two edges to tell
    // apart.
    if (!lens || width <= 1.0f || height <= 0.0f)
        return;
    const glm::mat4 projection = lens->projectionMatrix.get();
    // Half a pixel inside each edge.
    m_algorithm->floatingWindowBands.set(glm::vec2(bandAtEdge(0.5f, width, height, projection),
                                                   bandAtEdge(width - 0.5f, width, height, projection)));
}

float FloatingWindowLayer::bandAtEdge(float x, float width, float height, const glm::mat4& projection) {
    const glm::mat4& leftView = m_camera->leftEyeViewMatrix.get();
    const glm::mat4& rightView = m_camera->rightEyeViewMatrix.get();
    const glm::mat4 left = projection * leftView;
    const glm::mat4 right = projection * rightView;
    const glm::vec4 viewport(0.0f, 0.0f, width, height);
    float band = 0.0f;
    for (int row = 0; row < kFloatingWindowEdgeSamples; ++row) {
        // Samples sit in the middle of equal strips: four of them over a height of 800 would lie
        // at 100, 300, 500 and 700.
        const float y = (float(row) + 0.5f) / float(kFloatingWindowEdgeSamples) * height;
        // Either eye may be the one that sees the object at the edge.
        for (const glm::mat4* view : {&leftView, &rightView}) {
            // Drops the previous ray's hits but keeps the vector's capacity.
            m_hits.clear();
            m_spatialAspect->screenCast(glm::vec2(x, y), viewport, *view, projection, m_hits);
            if (const Aurel::RayHit* hit = nearestHit(m_hits))
                band = std::max(band, crossedParallaxShare(left, right, hit->worldIntersection));
        }
    }
    return band;
}
