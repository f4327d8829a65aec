#pragma once

#include "common/measurement.h"

#include <glm/vec3.hpp>
#include <optional>

namespace Aurel {
class Entity;
class LayerManager;
class SrtTransform;
} // namespace Aurel

namespace all {

// The measured line: a thin yellow rod between the two points, drawn in the
// scene like any model, so each eye sees it at its own depth. Not pickable:
// the cursor and further clicks go through it to the model.
struct MeasureLine {
    Aurel::Entity* entity = nullptr;
    Aurel::SrtTransform* transform = nullptr;
};

// Builds the line under `root` in the "Opaque" layer, hidden.
MeasureLine makeMeasureLine(Aurel::Entity& root, const Aurel::LayerManager& layers);

// Shows the line over `segment`, as thick as a few pixels seen from
// `viewpoint`, or hides it.
void placeMeasureLine(const MeasureLine& line, const std::optional<MeasuredSegment>& segment,
                      glm::vec3 viewpoint);

// The rod's radius for a line whose middle is `distance` from the viewer.
inline constexpr float kMeasureLineRadiusPerDistance = 0.002f;

} // namespace all
