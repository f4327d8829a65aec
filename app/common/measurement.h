#pragma once

#include "common/comfort_budget.h"

#include <QString>
#include <array>
#include <glm/vec3.hpp>
#include <optional>

namespace all {

// A straight line between two points picked on the model's surfaces.
struct MeasuredSegment {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
};

// The points of one measurement, in the order they were clicked: none, the
// first, or both. A third point starts the next measurement.
class Measurement {
public:
    void addPoint(glm::vec3 point);
    void clear() noexcept { m_count = 0; }

    int pointCount() const noexcept { return m_count; }
    // Once both points are there.
    std::optional<MeasuredSegment> segment() const;
    std::optional<float> distance() const;

private:
    std::array<glm::vec3, 2> m_points{};
    int m_count = 0;
};

// What the view shows for a distance and for the model's box, in model units.
QString distanceText(float distance);
QString modelSizeText(const SceneBox& box);

} // namespace all
