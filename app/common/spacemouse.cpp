#include "common/spacemouse.h"

#include "common/stereo_camera.h"

Spacemouse::Spacemouse(all::StereoCamera* camera)
    : QObject(camera)
    , camera(camera) {
    // Through the virtual slot, so that a subclass's override runs.
    connect(camera, &all::StereoCamera::OnViewChanged, this, &Spacemouse::onViewChanged);
}

void Spacemouse::onViewChanged() {}
