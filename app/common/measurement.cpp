/*
 * Keeps up to two picked points, derives their segment and distance, and formats lengths as
 * display text.
 */
#include "common/measurement.h"

#include <glm/geometric.hpp>

namespace all {

namespace {

// Enough digits for a part in a hundred thousand, as model units come in any scale.
QString lengthText(float length) {
    // Six significant digits, with an exponent for very large or small values: 1234567 becomes
    // 1.23457e+06.
    return QString::number(double(length), 'g', 6);
}

} // namespace

void Measurement::addPoint(glm::vec3 point) {
    // A third point takes the count from 2 to 0 and then 1, so segment() and distance() are empty
    // until a fourth.
    if (m_count == 2)
        m_count = 0;
    m_points[m_count++] = point;
}

std::optional<MeasuredSegment> Measurement::segment() const {
    if (m_count < 2)
        return std::nullopt;
    return MeasuredSegment{m_points[0], m_points[1]};
}

std::optional<float> Measurement::distance() const {
    if (m_count < 2)
        return std::nullopt;
    return glm::distance(m_points[0], m_points[1]);
}

QString distanceText(float distance) {
    return QStringLiteral("Distance: %1").arg(lengthText(distance));
}

QString modelSizeText(const SceneBox& box) {
    const glm::vec3 size = box.maximum - box.minimum;
    return QStringLiteral("Model size: %1 × %2 × %3")
        .arg(lengthText(size.x), lengthText(size.y), lengthText(size.z));
}

} // namespace all
