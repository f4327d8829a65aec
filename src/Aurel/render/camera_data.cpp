#include "Aurel/render/camera_data.h"

#include "Aurel/cameras/camera_lens.h"
#include "Aurel/cameras/stereo_camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace Aurel::Render {

glm::mat4 presentationRotation(RenderTarget::Rotation rotation) noexcept {
    float angle = 0.0f;
    switch (rotation) {
    case RenderTarget::Rotate90:
        angle = 1.5707964f;
        break;
    case RenderTarget::Rotate180:
        angle = 3.1415927f;
        break;
    case RenderTarget::Rotate270:
        angle = 4.712389f;
        break;
    default:
        return glm::mat4(1.0f);
    }
    return glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, -1.0f));
}

glm::mat4 viewportMatrix(float width, float height, float nearPlane, float farPlane) noexcept {
    // The y scale is +h/2, so the y offset that goes with it is h/2: clip y
    // −1..1 lands on 0..h, pixels counted up from the bottom edge. That is
    // exactly where the scene pass's flipped viewport (y = H, height −H)
    // draws clip y = −1, so a shader that reads this matrix gets the pixel
    // it is drawn at, measured from the bottom.
    glm::mat4 m(0.0f);
    m[0][0] = width / 2.0f;
    m[1][1] = height / 2.0f;
    m[2][2] = (farPlane - nearPlane) / 2.0f;
    m[3] = glm::vec4(width / 2.0f, height / 2.0f, 0.0f, 1.0f);
    return m;
}

CameraData makeCameraData(const CameraInputs& in, RenderTarget::Rotation rotation, uint32_t width,
                          uint32_t height) noexcept {
    CameraData data;
    data.position = glm::vec4(in.position, 1.0f);
    data.viewDirection = glm::vec4(in.viewDirection, 0.0f);
    data.up = glm::vec4(in.up, 0.0f);
    data.center = in.position + in.viewDirection;
    data.view = in.view;
    data.inverseView = glm::inverse(in.view);
    data.projection = presentationRotation(rotation) * in.lensProjection;
    data.inverseProjection = glm::inverse(data.projection);
    data.viewProjection = data.projection * data.view;
    data.inverseViewProjection = glm::inverse(data.viewProjection);
    data.viewport = viewportMatrix(float(width), float(height), in.nearPlane, in.farPlane);
    data.frustumPlanes = frustumPlanes(data.viewProjection);
    return data;
}

StereoCameraData stereoCameraData(const StereoCamera& camera, RenderTarget::Rotation rotation, uint32_t width,
                                  uint32_t height) {
    CameraInputs in{
        .position = camera.position.get(),
        .viewDirection = camera.viewDirection.get(),
        .up = camera.upVector.get(),
    };
    if (const AbstractLens* lens = camera.lens()) {
        in.nearPlane = lens->nearPlane.get();
        in.farPlane = lens->farPlane.get();
        if (const auto* cameraLens = dynamic_cast<const CameraLens*>(lens))
            in.lensProjection = cameraLens->projectionMatrix.get();
    }
    StereoCameraData data;
    in.view = camera.leftEyeViewMatrix.get();
    data[0] = makeCameraData(in, rotation, width, height);
    in.view = camera.rightEyeViewMatrix.get();
    data[1] = makeCameraData(in, rotation, width, height);
    return data;
}

} // namespace Aurel::Render
