/*
 * Gives the camera a lens of its own and rebuilds its three view matrices when a stereo parameter
 * changes or when the base class reports a moved transform. Both routes end in updateViewMatrices,
 * which reads the current values afresh.
 */
#include "Aurel/cameras/stereo_camera.h"

#include "Aurel/cameras/camera_lens.h"
#include "Aurel/cameras/stereo_view_matrices.h"

#include <memory>

namespace Aurel {

StereoCamera::StereoCamera() {
    addComponent(std::make_unique<CameraLens>());
    // These live as long as the camera's own properties.
    convergencePlaneDistance.valueChanged.connect([this](float) { updateViewMatrices(); });
    interocularDistance.valueChanged.connect([this](float) { updateViewMatrices(); });
    convergenceShear.valueChanged.connect([this](bool) { updateViewMatrices(); });
}

StereoCamera::~StereoCamera() = default;

AbstractLens* StereoCamera::lens() const {
    return component<CameraLens>();
}

void StereoCamera::updateViewMatrices() {
    const StereoViewMatrices views =
        stereoViewMatrices({position.get(), viewDirection.get(), upVector.get()}, interocularDistance.get(),
                           convergencePlaneDistance.get(), convergenceShear.get());
    // The matrices are set one after another, so a listener on leftEyeViewMatrix still reads the
    // old right and centre views.
    leftEyeViewMatrix.set(views.leftEye);
    rightEyeViewMatrix.set(views.rightEye);
    centerViewMatrix.set(views.center);
}

} // namespace Aurel
