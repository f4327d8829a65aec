/*
 * Switches a lens to perspective one property at a time, so code bound to the lens parameters can
 * run up to five times and sees partly updated values until the last.
 */
#include "Aurel/cameras/abstract_lens.h"

namespace Aurel {

AbstractLens::AbstractLens() = default;
AbstractLens::~AbstractLens() = default;

void AbstractLens::setPerspectiveProjection(float fieldOfViewDegrees, float aspect, float nearDistance,
                                            float farDistance) {
    projectionType.set(ProjectionType::Perspective);
    fieldOfView.set(fieldOfViewDegrees);
    aspectRatio.set(aspect);
    nearPlane.set(nearDistance);
    farPlane.set(farDistance);
}

} // namespace Aurel
