/*
 * Turns a position in the window into a place for the 3D cursor. On each frame with picking on,
 * onFrame hands the mouse position to placeCursor, which finds the eye image under it, casts a ray
 * through that eye's view and moves and scales the cursor. surfaceSeenAt casts through the centre
 * view and leaves the cursor alone. Both share m_hits through cast, so a hit has to be used before
 * the next one.
 */
#include "picking_application_layer.h"

#include "Aurel/cameras/camera_lens.h"
#include "Aurel/cameras/clip_depth.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/cameras/stereo_camera.h"

#include <QCursor>
#include <QWindow>
#include <algorithm>
#include <glm/matrix.hpp>

PickingApplicationLayer::PickingApplicationLayer(Aurel::SrtTransform* cursorTransform,
                                                 Aurel::SpatialAspect* spatialAspect, QWindow* window,
                                                 Aurel::StereoCamera* camera)
    : cursorTransform(cursorTransform)
    , spatialAspect(spatialAspect)
    , window(window)
    , camera(camera) {
    setObjectName("Picking Application Layer");
}

PickingApplicationLayer::~PickingApplicationLayer() = default;

void PickingApplicationLayer::onFrame() {
    // Without the pickingEnabled test the next frame would give a hidden cursor its scale back.
    if (!pickingEnabled || !window)
        return;
    const QPoint mouse = window->mapFromGlobal(QCursor::pos());
    placeCursor(glm::vec2(mouse.x(), mouse.y()), glm::vec2(window->width(), window->height()));
}

glm::mat4 PickingApplicationLayer::projection() const {
    // A missing lens, or one of another type, gives the identity matrix.
    const auto* lens = dynamic_cast<const Aurel::CameraLens*>(camera->lens());
    return lens ? lens->projectionMatrix.get() : glm::mat4(1.0f);
}

const glm::mat4& PickingApplicationLayer::viewOf(all::PickEye eye) const {
    return eye == all::PickEye::Left    ? camera->leftEyeViewMatrix.get()
           : eye == all::PickEye::Right ? camera->rightEyeViewMatrix.get()
                                        : camera->centerViewMatrix.get();
}

const Aurel::RayHit* PickingApplicationLayer::cast(glm::vec2 point, const all::EyeView& eyeView,
                                                   const glm::mat4& projection) {
    // Emptied first so that no hit of an earlier ray can be taken for the nearest.
    m_hits.clear();
    spatialAspect->screenCast(point, eyeView.viewport, viewOf(eyeView.eye), projection, m_hits);
    return nearestHit(m_hits);
}

std::optional<glm::vec3> PickingApplicationLayer::surfaceSeenAt(glm::vec2 point, glm::vec2 windowSize) {
    if (!spatialAspect || !camera)
        return std::nullopt;
    const all::EyeView centre{.viewport = glm::vec4(0.0f, 0.0f, windowSize.x, windowSize.y),
                              .eye = all::PickEye::Centre};
    if (const Aurel::RayHit* hit = cast(point, centre, projection()))
        return hit->worldIntersection;
    return std::nullopt;
}

void PickingApplicationLayer::placeCursor(glm::vec2 point, glm::vec2 windowSize) {
    if (!cursorTransform || !spatialAspect || !camera)
        return;
    const glm::mat4 projection = this->projection();
    const all::EyeView eyeView = all::eyeViewUnderPoint(m_viewLayout, point, windowSize, m_eyesSwapped);

    // Starts out as a miss, parked and without a surface; a hit replaces both values.
    float scale = kParkedScale;
    m_surface.reset();
    if (const Aurel::RayHit* hit = cast(point, eyeView, projection)) {
        cursorTransform->translation.set(hit->worldIntersection);
        m_surface = hit->worldIntersection;
        scale = cursorScaleForHitDistance(hit->distance);
    } else {
        const glm::mat4& view = viewOf(eyeView.eye);
        // The point on the far plane under the mouse, in the eye image the
        // mouse is over; it is computed for points outside the window too.
        const glm::vec4& v = eyeView.viewport;
        // Maps the point to -1..1 within the eye's viewport. For a viewport at x = 400, 400 wide
        // and 600 high, the point (500, 150) gives nx = -0.5 and ny = 0.5; y is flipped because
        // window pixels count downwards.
        const float nx = (point.x - v.x) / v.z * 2.0f - 1.0f;
        const float ny = (v.y + v.w - point.y) / v.w * 2.0f - 1.0f;
        const glm::vec4 far = glm::inverse(projection * view) * glm::vec4(nx, ny, Aurel::kFarClipDepth, 1.0f);
        // The inverse matrix leaves a homogeneous point; dividing by w makes it a world position.
        cursorTransform->translation.set(glm::vec3(far) / far.w);
    }
    cursorTransform->scale.set(glm::vec3(scale));
}

void PickingApplicationLayer::setCursorShown(bool shown) {
    // The scale is zeroed here because onFrame no longer places the cursor once picking is off.
    // Switching on leaves the scale to the next frame.
    if (!shown && cursorTransform)
        cursorTransform->scale.set(glm::vec3(0.0f));
    pickingEnabled = shown;
}

const Aurel::RayHit* nearestHit(const std::vector<Aurel::RayHit>& hits) {
    const Aurel::RayHit* nearest = nullptr;
    for (const Aurel::RayHit& hit : hits) {
        if (!nearest || hit.distance < nearest->distance)
            nearest = &hit;
    }
    return nearest;
}

float cursorScaleForHitDistance(float distance) {
    // A distance of 0.05 gives scale 0.5, while 0.0005 is raised to 0.01 and 0.3 is held at 1.
    return std::clamp(distance * 10.0f, PickingApplicationLayer::kMinimumHitScale,
                      PickingApplicationLayer::kMaximumHitScale);
}
