#pragma once

#include "Aurel/core/application_layer.h"
#include "Aurel/spatial/ray_hit.h"
#include "eye_view_under_point.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

class QWindow;

namespace Aurel {
class SpatialAspect;
class SrtTransform;
class StereoCamera;
} // namespace Aurel

// Moves the 3D cursor to the nearest surface under the mouse once per engine
// frame, and sizes it by how far along the ray the surface lies. With nothing
// under the mouse the cursor is parked on the far plane, full size.
class PickingApplicationLayer : public Aurel::ApplicationLayer {
public:
    // None of the four is owned; all must outlive the layer's frames.
    PickingApplicationLayer(Aurel::SrtTransform* cursorTransform, Aurel::SpatialAspect* spatialAspect,
                            QWindow* window, Aurel::StereoCamera* camera);
    ~PickingApplicationLayer() override;

    void onFrame() override;

    // Places the cursor for the mouse at `point` (window pixels, y downwards)
    // over a window of `windowSize` logical pixels: what onFrame does with
    // the current mouse position.
    void placeCursor(glm::vec2 point, glm::vec2 windowSize);

    // The surface point the cursor was last placed on; nothing when it was
    // parked (no surface under the mouse) or is hidden.
    std::optional<glm::vec3> surfaceUnderCursor() const { return pickingEnabled ? m_surface : std::nullopt; }
    // The nearest surface under `point` of a window of `windowSize`, seen
    // through the centre view over the whole window.
    std::optional<glm::vec3> surfaceSeenAt(glm::vec2 point, glm::vec2 windowSize);

    // The panel's cursor switch. Off hides the cursor (scale 0) and stops
    // picking; on resumes it, and the next frame places the cursor again.
    void setCursorShown(bool shown);

    // Which eye image the mouse is matched against (the stereo output).
    void setViewLayout(all::StereoViewLayout layout) noexcept { m_viewLayout = layout; }
    all::StereoViewLayout viewLayout() const noexcept { return m_viewLayout; }
    // Swapped eyes: each eye image shows the other eye's view.
    void setEyesSwapped(bool swapped) noexcept { m_eyesSwapped = swapped; }
    bool eyesSwapped() const noexcept { return m_eyesSwapped; }

    Aurel::SrtTransform* cursorTransform = nullptr;
    Aurel::SpatialAspect* spatialAspect = nullptr;
    QWindow* window = nullptr;
    Aurel::StereoCamera* camera = nullptr;
    bool pickingEnabled = true;

    // The scale a parked cursor gets, and the range a hit's scale is kept in.
    static constexpr float kParkedScale = 10.0f;
    static constexpr float kMinimumHitScale = 0.01f;
    static constexpr float kMaximumHitScale = 1.0f;

private:
    // The nearest hit of the ray under `point` through `eyeView`, or null;
    // valid until the next cast.
    const Aurel::RayHit* cast(glm::vec2 point, const all::EyeView& eyeView, const glm::mat4& projection);
    glm::mat4 projection() const;
    const glm::mat4& viewOf(all::PickEye eye) const;

    std::optional<glm::vec3> m_surface;
    all::StereoViewLayout m_viewLayout = all::StereoViewLayout::Centre;
    bool m_eyesSwapped = false;
    // Kept between frames so that casting every frame does not allocate.
    std::vector<Aurel::RayHit> m_hits;
};

// The first hit with the smallest distance: a later hit wins only when it is
// strictly nearer. Null for an empty list.
const Aurel::RayHit* nearestHit(const std::vector<Aurel::RayHit>& hits);

// The cursor's scale for a hit `distance` along the ray (a fraction of the
// ray for triangles, world units for spheres).
float cursorScaleForHitDistance(float distance);
