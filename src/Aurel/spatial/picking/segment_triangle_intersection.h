#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>

namespace Aurel {

struct SegmentTriangleHit {
    float t = 0.0f;        // where along the segment, 0 at its start and 1 at its end
    glm::vec3 barycentric; // weights of p0, p1 and p2

    glm::vec3 pointOn(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2) const {
        return barycentric.x * p0 + barycentric.y * p1 + barycentric.z * p2;
    }
};

// The segment from `p` to `q` against the triangle (p0, p1, p2), one-sided:
// only a segment that comes from the counter-clockwise side can hit. Callers
// that want both sides test the reversed triangle as well.
//
// Inline because the linear scan and the hierarchy both run it in their inner
// loops; both must get bit-identical answers, which is why the engine is built
// without floating-point contraction.
inline std::optional<SegmentTriangleHit> intersectSegmentTriangle(const glm::vec3& p, const glm::vec3& q,
                                                                  const glm::vec3& p0, const glm::vec3& p1,
                                                                  const glm::vec3& p2) {
    const glm::vec3 ab = p1 - p0;
    const glm::vec3 ac = p2 - p0;
    const glm::vec3 qp = p - q;
    const glm::vec3 n = glm::cross(ab, ac);

    // Every comparison is phrased so that NaN fails it: a triangle or segment
    // with NaN coordinates never hits.
    const float d = glm::dot(qp, n);
    // An infinite d (the products overflowed) would turn the weights and the
    // parameter below into 0 or NaN: such a pair is too large to answer.
    if (!(d > 0.0f && d <= std::numeric_limits<float>::max()))
        return std::nullopt;
    const glm::vec3 ap = p - p0;
    const float t = glm::dot(ap, n);
    if (!(t >= 0.0f && t <= d))
        return std::nullopt;
    const glm::vec3 e = glm::cross(qp, ap);
    const float v = glm::dot(ac, e);
    if (!(v >= 0.0f && v <= d))
        return std::nullopt;
    const float w = -glm::dot(ab, e);
    if (!(w >= 0.0f && v + w <= d))
        return std::nullopt;

    const float vWeight = v / d;
    const float wWeight = w / d;
    return SegmentTriangleHit{t / d, {1.0f - vWeight - wWeight, vWeight, wWeight}};
}

} // namespace Aurel
