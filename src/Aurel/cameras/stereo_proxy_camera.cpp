/*
 * Adds nothing to the stereo camera's behaviour beyond a type of its own.
 */
#include "Aurel/cameras/stereo_proxy_camera.h"

namespace Aurel {

StereoProxyCamera::StereoProxyCamera() = default;

StereoProxyCamera::~StereoProxyCamera() = default;

} // namespace Aurel
