#pragma once

#include "Aurel/cameras/stereo_camera.h"

namespace Aurel {

// A stereo camera whose eye and centre view matrices are written from outside
// (by an application that computes its stereo views itself), while the lens
// still gives the projection. Its transform and stereo parameters are meant to
// stay as constructed: the camera's own eye computation only runs when one of
// them changes, and would then replace the written matrices.
class StereoProxyCamera : public StereoCamera {
public:
    StereoProxyCamera();
    ~StereoProxyCamera() override;
};

} // namespace Aurel
