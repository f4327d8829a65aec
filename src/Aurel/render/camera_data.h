#pragma once

#include "Aurel/render/frustum.h"
#include "Aurel/render/targets/render_target.h"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Aurel {
class StereoCamera;
}

namespace Aurel::Render {

// What one eye (view index) sees, refreshed every frame.
struct CameraData {
    glm::vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 viewDirection{0.0f};
    glm::vec4 up{0.0f};
    glm::vec3 center{0.0f}; // position + viewDirection
    glm::mat4 view{1.0f};
    glm::mat4 inverseView{1.0f};
    // Includes the presentation rotation of the target.
    glm::mat4 projection{1.0f};
    glm::mat4 inverseProjection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::mat4 inverseViewProjection{1.0f};
    glm::mat4 viewport{1.0f};
    FrustumPlanes frustumPlanes{};
};

// View index 0 is the left eye, 1 the right eye.
inline constexpr uint32_t kStereoViewCount = 2;
using StereoCameraData = std::array<CameraData, kStereoViewCount>;

// What a camera record is made of, as read from a camera and its lens.
struct CameraInputs {
    glm::vec3 position{0.0f};
    glm::vec3 viewDirection{0.0f};
    glm::vec3 up{0.0f};
    glm::mat4 view{1.0f};
    glm::mat4 lensProjection{1.0f};
    float nearPlane = 0.0f;
    float farPlane = 1.0f;
};

// Undoes the presentation engine's rotation of the target's images: a
// quarter turn per step about (0, 0, −1); identity for None and any value
// outside the four.
glm::mat4 presentationRotation(RenderTarget::Rotation rotation) noexcept;

// Maps clip coordinates to pixels of a width × height target, with depth
// scaled by half the lens's depth range.
glm::mat4 viewportMatrix(float width, float height, float nearPlane, float farPlane) noexcept;

CameraData makeCameraData(const CameraInputs& inputs, RenderTarget::Rotation rotation, uint32_t width,
                          uint32_t height) noexcept;

// Both eyes of `camera`: its left and right eye view matrices with the
// projection of its lens (identity, with depth 0..1, when it has none).
StereoCameraData stereoCameraData(const StereoCamera& camera, RenderTarget::Rotation rotation, uint32_t width,
                                  uint32_t height);

} // namespace Aurel::Render
