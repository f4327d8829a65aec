#pragma once

#include "Aurel/core/application_layer.h"
#include "Aurel/spatial/ray_hit.h"

#include <glm/mat4x4.hpp>
#include <vector>

class QWindow;

namespace Aurel {
class SpatialAspect;
class StereoCamera;
class StereoForwardAlgorithm;
} // namespace Aurel

// Decides the floating window's bands once per engine frame: rays through
// a few rows of the view's left and right edge, in both eyes, find what
// touches the edge; the nearest crossed parallax at each edge is the band of
// that edge's eye (see common/floating_window.h). Off, the bands are 0.
class FloatingWindowLayer : public Aurel::ApplicationLayer {
public:
    // None of the four is owned; all must outlive the layer's frames.
    FloatingWindowLayer(Aurel::SpatialAspect* spatialAspect, QWindow* window, Aurel::StereoCamera* camera,
                        Aurel::StereoForwardAlgorithm* algorithm);
    ~FloatingWindowLayer() override;

    void onFrame() override;

    void setEnabled(bool enabled);
    bool enabled() const noexcept { return m_enabled; }

private:
    // The band for the edge at window column `x`, the widest any row asks for.
    float bandAtEdge(float x, float width, float height, const glm::mat4& projection);

    Aurel::SpatialAspect* m_spatialAspect;
    QWindow* m_window;
    Aurel::StereoCamera* m_camera;
    Aurel::StereoForwardAlgorithm* m_algorithm;
    bool m_enabled = false;
    // Kept between frames so that casting every frame does not allocate.
    std::vector<Aurel::RayHit> m_hits;
};
