#include "Aurel/triangle_bvh.h"

#include "Aurel/segment_triangle_intersection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>

namespace Aurel {

namespace {

constexpr int kBins = 16;
constexpr uint32_t kMaxLeafSize = 8;
// Deeper trees are never needed for balanced splits of 2^32 triangles; the
// limit keeps the traversal stack a fixed array.
constexpr int kMaxDepth = 60;
// Relative margin added around every box at query time, in units of the
// largest coordinate involved: 2^-14 is about a thousand times the rounding
// error of one float operation, which outgrows what the segment test can
// accumulate unless the ray runs nearly in the triangle's plane.
constexpr float kRelativeMargin = 1.0f / 65536.0f;
// Triangles whose corner angle is below about half a degree (sine below 2^-7)
// make the segment test ill-conditioned for every ray; they stay out of the tree.
constexpr float kMinSine = 1.0f / 128.0f;
// A triangle test costs about half a step down the tree (a step loads a
// cache line and crosses two boxes); the larger leaves this gives measured
// slightly faster in the picking benchmark than equal costs.
constexpr float kTraversalCost = 1.0f;
constexpr float kIntersectionCost = 0.5f;

struct Box {
    glm::vec3 min{std::numeric_limits<float>::infinity()};
    glm::vec3 max{-std::numeric_limits<float>::infinity()};

    void grow(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void grow(const Box& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    float area() const {
        const glm::vec3 e = max - min;
        if (e.x < 0.0f)
            return 0.0f;
        return e.x * e.y + e.y * e.z + e.z * e.x;
    }
};

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float maxAbs(const glm::vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// The bin of a centroid coordinate. Clamped on both sides and NaN-proof:
// with extreme coordinates the scale can be infinite or the product NaN.
int binOf(float coordinate, float lo, float scale) {
    const float f = (coordinate - lo) * scale;
    if (f >= float(kBins - 1))
        return kBins - 1;
    return f > 0.0f ? int(f) : 0;
}

enum class Placement { Tree, Unboxed, NeverHit };

Placement placement(const CachedTriangle& triangle) {
    const auto& [p0, p1, p2] = triangle.positions;
    if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2))
        return Placement::Unboxed;
    // The same expressions as in the segment test, so a zero here is the zero there.
    const glm::vec3 ab = p1 - p0;
    const glm::vec3 ac = p2 - p0;
    const glm::vec3 n = glm::cross(ab, ac);
    if (n == glm::vec3(0.0f))
        return Placement::NeverHit;
    // In double, so that tiny and huge triangles are judged alike.
    const double nn = glm::dot(glm::dvec3(n), glm::dvec3(n));
    const double limit = double(kMinSine) * kMinSine * glm::dot(glm::dvec3(ab), glm::dvec3(ab)) *
                         glm::dot(glm::dvec3(ac), glm::dvec3(ac));
    if (!std::isfinite(nn) || nn < limit)
        return Placement::Unboxed;
    return Placement::Tree;
}

struct Builder {
    struct Reference {
        Box box;
        glm::vec3 centroid;
        uint32_t triangle; // into the boxed list
    };

    struct Split {
        int axis = -1;
        int bin = 0; // references in bins [0, bin) go left
        float cost = std::numeric_limits<float>::infinity();
    };

    std::vector<Reference> refs;

    Split findSplit(uint32_t begin, uint32_t end, const Box& centroids) const {
        Split best;
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = centroids.min[axis];
            const float extent = centroids.max[axis] - lo;
            if (!(extent > 0.0f))
                continue;
            const float scale = kBins / extent;
            std::array<Box, kBins> boxes{};
            std::array<uint32_t, kBins> counts{};
            for (uint32_t i = begin; i < end; ++i) {
                const int b = binOf(refs[i].centroid[axis], lo, scale);
                boxes[b].grow(refs[i].box);
                ++counts[b];
            }
            // Sweep from the right to get the area and count right of each border.
            std::array<float, kBins> rightArea{};
            std::array<uint32_t, kBins> rightCount{};
            Box right;
            uint32_t n = 0;
            for (int b = kBins - 1; b > 0; --b) {
                right.grow(boxes[b]);
                n += counts[b];
                rightArea[b] = right.area();
                rightCount[b] = n;
            }
            Box left;
            n = 0;
            for (int b = 1; b < kBins; ++b) {
                left.grow(boxes[b - 1]);
                n += counts[b - 1];
                if (n == 0 || rightCount[b] == 0)
                    continue;
                const float cost = left.area() * float(n) + rightArea[b] * float(rightCount[b]);
                if (cost < best.cost)
                    best = {axis, b, cost};
            }
        }
        return best;
    }

    uint32_t partition(uint32_t begin, uint32_t end, const Box& centroids, const Split& split) {
        const int axis = split.axis;
        const float lo = centroids.min[axis];
        const float scale = kBins / (centroids.max[axis] - lo);
        const auto middle = std::partition(refs.begin() + begin, refs.begin() + end, [&](const Reference& r) {
            return binOf(r.centroid[axis], lo, scale) < split.bin;
        });
        return uint32_t(middle - refs.begin());
    }
};

} // namespace

TriangleBvh::TriangleBvh(std::span<const CachedTriangle> triangles)
    : m_sourceCount(triangles.size()) {
    const auto corners = [&](uint32_t i) {
        const auto& [p0, p1, p2] = triangles[i].positions;
        return Triangle{p0, p1, p2, i};
    };
    std::vector<uint32_t> boxed;
    boxed.reserve(triangles.size());
    for (uint32_t i = 0; i < triangles.size(); ++i) {
        switch (placement(triangles[i])) {
        case Placement::Tree:
            boxed.push_back(i);
            break;
        case Placement::Unboxed:
            m_unboxed.push_back(corners(i));
            break;
        case Placement::NeverHit:
            break;
        }
    }
    if (boxed.empty())
        return;

    Builder builder;
    builder.refs.reserve(boxed.size());
    for (uint32_t i = 0; i < boxed.size(); ++i) {
        Box box;
        for (const glm::vec3& corner : triangles[boxed[i]].positions)
            box.grow(corner);
        m_magnitude = std::max({m_magnitude, maxAbs(box.min), maxAbs(box.max)});
        // Halved first, so that centroids of huge coordinates stay finite.
        builder.refs.push_back({box, box.min * 0.5f + box.max * 0.5f, i});
    }

    struct Task {
        uint32_t begin, end;
        int depth;
        uint32_t parent; // the node whose child this is; kRootSlot for the root
        int slot;
    };
    constexpr uint32_t kRootSlot = UINT32_MAX;
    std::vector<Task> tasks{{0, uint32_t(builder.refs.size()), 0, kRootSlot, 0}};
    m_nodes.reserve(boxed.size() / 2 + 1);
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();

        Box bounds, centroids;
        for (uint32_t i = task.begin; i < task.end; ++i) {
            bounds.grow(builder.refs[i].box);
            centroids.grow(builder.refs[i].centroid);
        }

        const uint32_t count = task.end - task.begin;
        uint32_t middle = task.begin;
        if (count > 1 && task.depth < kMaxDepth) {
            const Builder::Split split = builder.findSplit(task.begin, task.end, centroids);
            const float leafCost = kIntersectionCost * float(count);
            const float splitCost =
                kTraversalCost + kIntersectionCost * split.cost / std::max(bounds.area(), 1e-30f);
            if (split.axis >= 0 && (splitCost < leafCost || count > kMaxLeafSize))
                middle = builder.partition(task.begin, task.end, centroids, split);
            else if (split.axis < 0 && count > kMaxLeafSize)
                middle = task.begin + count / 2; // all centroids coincide: any halving will do
        }

        Child child{bounds.min, 0, bounds.max, 0};
        const bool leaf = middle == task.begin || middle == task.end;
        if (leaf) {
            child.index = uint32_t(m_triangles.size());
            child.count = count;
            for (uint32_t i = task.begin; i < task.end; ++i)
                m_triangles.push_back(corners(boxed[builder.refs[i].triangle]));
        } else {
            child.index = uint32_t(m_nodes.size());
            m_nodes.push_back({});
        }
        (task.parent == kRootSlot ? m_root : m_nodes[task.parent].children[task.slot]) = child;
        if (leaf)
            continue;
        // The left child is taken next, so an inner left child lands right after this node.
        tasks.push_back({middle, task.end, task.depth + 1, child.index, 1});
        tasks.push_back({task.begin, middle, task.depth + 1, child.index, 0});
    }
}

void TriangleBvh::testTriangles(std::span<const Triangle> triangles, const glm::vec3& p, const glm::vec3& q,
                                std::vector<TriangleRayHit>& hits) {
    for (const Triangle& triangle : triangles) {
        if (const auto hit = intersectSegmentTriangle(p, q, triangle.p0, triangle.p1, triangle.p2))
            hits.push_back({triangle.index, hit->t, hit->pointOn(triangle.p0, triangle.p1, triangle.p2)});
    }
}

void TriangleBvh::rayHits(const Ray& localRay, std::vector<TriangleRayHit>& hits) const {
    const size_t firstHit = hits.size();
    // Exactly the end points the linear scan uses.
    const glm::vec3 p = localRay.origin;
    const glm::vec3 q = localRay.end();

    testTriangles(m_unboxed, p, q, hits);
    if (!isFinite(p) || !isFinite(q)) {
        // No margin can be trusted with infinite end points; test everything.
        testTriangles(m_triangles, p, q, hits);
    } else if (m_root.count != 0 || !m_nodes.empty()) {
        const float margin = (maxAbs(p) + m_magnitude) * kRelativeMargin;
        const glm::vec3 segment = q - p;
        glm::vec3 inverse;
        for (int axis = 0; axis < 3; ++axis) {
            // A tiny stand-in for a zero component keeps 0 * infinity out of the slabs.
            const float s = segment[axis] != 0.0f ? segment[axis] : 1e-30f;
            inverse[axis] = 1.0f / s;
        }
        // Each box grows by the margin on every side: its lower planes are
        // tested from an origin moved up by the margin, its upper ones from an
        // origin moved down.
        const glm::vec3 lowOrigin = p + margin;
        const glm::vec3 highOrigin = p - margin;
        const auto crosses = [&](const Child& child) {
            const glm::vec3 t0 = (child.min - lowOrigin) * inverse;
            const glm::vec3 t1 = (child.max - highOrigin) * inverse;
            const glm::vec3 entries = glm::min(t0, t1);
            const glm::vec3 exits = glm::max(t0, t1);
            const float enter = std::max(std::max(entries.x, entries.y), std::max(entries.z, 0.0f));
            const float leave = std::min(std::min(exits.x, exits.y), std::min(exits.z, 1.0f));
            return enter <= leave;
        };
        const auto testLeaf = [&](const Child& child) {
            testTriangles(std::span(m_triangles).subspan(child.index, child.count), p, q, hits);
        };

        std::array<uint32_t, kMaxDepth + 4> stack;
        int size = 0;
        if (crosses(m_root)) {
            if (m_root.count != 0)
                testLeaf(m_root);
            else
                stack[size++] = m_root.index;
        }
        while (size > 0) {
            uint32_t current = stack[--size];
            for (;;) {
                const Node& node = m_nodes[current];
                uint32_t next = UINT32_MAX;
                for (const Child& child : node.children) {
                    if (!crosses(child))
                        continue;
                    if (child.count != 0)
                        testLeaf(child);
                    else if (next == UINT32_MAX)
                        next = child.index;
                    else
                        stack[size++] = child.index;
                }
                if (next == UINT32_MAX)
                    break;
                current = next;
            }
        }
    }
    std::sort(hits.begin() + firstHit, hits.end(),
              [](const TriangleRayHit& a, const TriangleRayHit& b) { return a.triangle < b.triangle; });
}

} // namespace Aurel
