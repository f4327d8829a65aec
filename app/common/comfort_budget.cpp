#include "common/comfort_budget.h"

#include "common/stereo_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/matrix.hpp>
#include <limits>

namespace all {

namespace {

// A point on a boundary, computed in floats, may land a hair outside it.
constexpr double kInsideTolerance = 1e-5;

struct ViewVolume {
    glm::dmat4 clip;
    // The six planes as rows over homogeneous world points: inside is >= 0.
    std::array<glm::dvec4, 6> planes;
    std::array<glm::dvec3, 8> corners;
};

glm::dvec4 row(const glm::dmat4& m, int i) {
    return {m[0][i], m[1][i], m[2][i], m[3][i]};
}

ViewVolume viewVolume(const glm::mat4& clipMatrix) {
    ViewVolume volume;
    volume.clip = glm::dmat4(clipMatrix);
    const glm::dvec4 w = row(volume.clip, 3);
    for (int axis = 0; axis < 3; ++axis) {
        volume.planes[2 * axis] = w + row(volume.clip, axis);
        volume.planes[2 * axis + 1] = w - row(volume.clip, axis);
    }
    const glm::dmat4 inverse = glm::inverse(volume.clip);
    for (int i = 0; i < 8; ++i) {
        const glm::dvec4 ndc((i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0, 1.0);
        const glm::dvec4 world = inverse * ndc;
        volume.corners[i] = glm::dvec3(world) / world.w;
    }
    return volume;
}

bool insideVolume(const ViewVolume& volume, const glm::dvec3& p) {
    const glm::dvec4 c = volume.clip * glm::dvec4(p, 1.0);
    if (c.w <= 0.0)
        return false;
    const double slack = c.w * kInsideTolerance;
    return std::abs(c.x) <= c.w + slack && std::abs(c.y) <= c.w + slack && std::abs(c.z) <= c.w + slack;
}

bool insideBox(const SceneBox& box, const glm::dvec3& p) {
    for (int axis = 0; axis < 3; ++axis) {
        const double slack = kInsideTolerance * std::max(1.0, double(box.maximum[axis] - box.minimum[axis]));
        if (p[axis] < box.minimum[axis] - slack || p[axis] > box.maximum[axis] + slack)
            return false;
    }
    return true;
}

// The two corners of each edge of a cube whose corner i has bit 0, 1, 2 for x, y, z.
constexpr std::array<std::array<int, 2>, 12> kCubeEdges{
    {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

} // namespace

glm::mat4 eyeClipMatrix(const StereoCamera& camera, Eye eye, float eyeDisparity) {
    // Each eye sits half the disparity beside the centre along the eye axis
    // (eye-space x), looking the same way: the left eye sees the world
    // shifted towards +x. The shear makes the focus plane meet at x = 0.
    const float half = eyeDisparity * 0.5f;
    const float side = eye == Eye::Left ? 1.0f : -1.0f;
    glm::mat4 offset(1.0f);
    offset[3][0] = side * half;
    const float k = camera.focusShiftEnabled ? half / camera.focusPlane : 0.0f;
    return camera.projectionMatrix * eyeSpaceShear(side * k) * offset * camera.centerViewMatrix;
}

float viewDepth(const StereoCamera& camera, glm::vec3 world) {
    return -(camera.centerViewMatrix * glm::vec4(world, 1.0f)).z;
}

float screenParallax(const StereoCamera& camera, float eyeDisparity, float depth) {
    // Each eye's image of the point moves by half the disparity's share of
    // the normalised width; half of normalised device x is the view's width.
    return 0.5f * camera.projectionMatrix[0][0] * eyeDisparity * (1.0f / camera.focusPlane - 1.0f / depth);
}

std::optional<DepthRange> depthRangeInView(const StereoCamera& camera, const SceneBox& box,
                                           float eyeDisparity) {
    std::array<glm::dvec3, 8> boxCorners;
    for (int i = 0; i < 8; ++i)
        boxCorners[i] =
            glm::dvec3((i & 1) ? box.maximum.x : box.minimum.x, (i & 2) ? box.maximum.y : box.minimum.y,
                       (i & 4) ? box.maximum.z : box.minimum.z);

    double nearest = std::numeric_limits<double>::infinity();
    double farthest = -nearest;
    const glm::dmat4 centre(camera.centerViewMatrix);
    const auto take = [&](const glm::dvec3& p) {
        const double depth = -(centre * glm::dvec4(p, 1.0)).z;
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    };

    for (const Eye eye : {Eye::Left, Eye::Right}) {
        const ViewVolume volume = viewVolume(eyeClipMatrix(camera, eye, eyeDisparity));
        for (const glm::dvec3& corner : boxCorners)
            if (insideVolume(volume, corner))
                take(corner);
        for (const glm::dvec3& corner : volume.corners)
            if (insideBox(box, corner))
                take(corner);
        // Box edges through the volume's faces.
        for (const auto& edge : kCubeEdges) {
            const glm::dvec3& a = boxCorners[edge[0]];
            const glm::dvec3& b = boxCorners[edge[1]];
            for (const glm::dvec4& plane : volume.planes) {
                const double fa = glm::dot(plane, glm::dvec4(a, 1.0));
                const double fb = glm::dot(plane, glm::dvec4(b, 1.0));
                if ((fa < 0.0) == (fb < 0.0) || fa == fb)
                    continue;
                const glm::dvec3 p = a + (b - a) * (fa / (fa - fb));
                if (insideVolume(volume, p))
                    take(p);
            }
        }
        // The volume's edges through the box's faces.
        for (const auto& edge : kCubeEdges) {
            const glm::dvec3& a = volume.corners[edge[0]];
            const glm::dvec3& b = volume.corners[edge[1]];
            for (int axis = 0; axis < 3; ++axis) {
                for (const double bound : {double(box.minimum[axis]), double(box.maximum[axis])}) {
                    if ((a[axis] < bound) == (b[axis] < bound) || a[axis] == b[axis])
                        continue;
                    const glm::dvec3 p = a + (b - a) * ((bound - a[axis]) / (b[axis] - a[axis]));
                    if (insideBox(box, p))
                        take(p);
                }
            }
        }
    }
    if (nearest > farthest)
        return std::nullopt;
    return DepthRange{float(nearest), float(farthest)};
}

float comfortableDisparity(const StereoCamera& camera, const DepthRange& range, const ComfortBudget& budget) {
    // Parallax grows linearly with the disparity, so each side of the focus
    // plane allows one largest disparity; the smaller of the two holds for both.
    const float perDisparityFront = -screenParallax(camera, 1.0f, range.nearest);
    const float perDisparityBehind = screenParallax(camera, 1.0f, range.farthest);
    float disparity = std::numeric_limits<float>::infinity();
    if (perDisparityFront > 0.0f)
        disparity = std::min(disparity, budget.front / perDisparityFront);
    if (perDisparityBehind > 0.0f)
        disparity = std::min(disparity, budget.behind / perDisparityBehind);
    return disparity;
}

float limitDisparity(const StereoCamera& camera, const SceneBox& box, float requested,
                     const ComfortBudget& budget) {
    // Each pass can only lower the disparity, and the view volumes converge
    // on the centre's; a few passes settle it.
    constexpr int kPasses = 16;
    float disparity = requested;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::optional<DepthRange> range = depthRangeInView(camera, box, disparity);
        if (!range)
            return disparity;
        const float comfortable = comfortableDisparity(camera, *range, budget);
        if (comfortable >= disparity)
            return disparity;
        disparity = comfortable;
    }
    return disparity;
}

} // namespace all
