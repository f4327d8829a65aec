#include "Aurel/spatial/picking/triangle_bvh.h"

#include "Aurel/spatial/picking/segment_triangle_intersection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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
// A triangle test costs about half a step down the binary tree (a step loads
// a cache line and crosses two boxes); the larger leaves this gives measured
// slightly faster in the picking benchmark than equal costs. The four-wide
// tree collapsed from it measured alike with costs of 0.3 and 1.0 as well.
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

void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// A segment prepared for box tests; see rayHits().
struct SlabRay {
    float lowOrigin[3];
    float highOrigin[3];
    float inverse[3];
};

// Which of four boxes (rows min x, y, z, max x, y, z) the segment crosses,
// one bit per box. Lane for lane the same comparisons as a scalar slab test
// with std::min and std::max, so that even NaN lanes decide alike.
unsigned crossedChildren(const float (&bounds)[6][4], const SlabRay& ray) {
#if defined(__SSE2__)
    __m128 enter = _mm_setzero_ps();
    __m128 leave = _mm_set1_ps(1.0f);
    __m128 entries[3], exits[3];
    for (int axis = 0; axis < 3; ++axis) {
        const __m128 inverse = _mm_set1_ps(ray.inverse[axis]);
        const __m128 t0 =
            _mm_mul_ps(_mm_sub_ps(_mm_load_ps(bounds[axis]), _mm_set1_ps(ray.lowOrigin[axis])), inverse);
        const __m128 t1 =
            _mm_mul_ps(_mm_sub_ps(_mm_load_ps(bounds[3 + axis]), _mm_set1_ps(ray.highOrigin[axis])), inverse);
        entries[axis] = _mm_min_ps(t1, t0); // t1 < t0 ? t1 : t0
        exits[axis] = _mm_max_ps(t1, t0);   // t0 < t1 ? t1 : t0
    }
    // max(max(entry x, entry y), max(entry z, 0)) and min(min(exit x, exit y), min(exit z, 1)).
    enter = _mm_max_ps(_mm_max_ps(enter, entries[2]), _mm_max_ps(entries[1], entries[0]));
    leave = _mm_min_ps(_mm_min_ps(leave, exits[2]), _mm_min_ps(exits[1], exits[0]));
    return unsigned(_mm_movemask_ps(_mm_cmple_ps(enter, leave)));
#else
    unsigned crossed = 0;
    for (int slot = 0; slot < 4; ++slot) {
        float entries[3], exits[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float t0 = (bounds[axis][slot] - ray.lowOrigin[axis]) * ray.inverse[axis];
            const float t1 = (bounds[3 + axis][slot] - ray.highOrigin[axis]) * ray.inverse[axis];
            entries[axis] = std::min(t0, t1);
            exits[axis] = std::max(t0, t1);
        }
        const float enter = std::max(std::max(entries[0], entries[1]), std::max(entries[2], 0.0f));
        const float leave = std::min(std::min(exits[0], exits[1]), std::min(exits[2], 1.0f));
        if (enter <= leave)
            crossed |= 1u << slot;
    }
    return crossed;
#endif
}

} // namespace

// The binary tree as it is built, before it is collapsed to four children per
// node: a subtree as its parent sees it, its box and either the node that
// splits it further or the run of triangles it holds.
struct TriangleBvh::BinaryChild {
    Box box;
    uint32_t index = 0; // inner: the node; leaf: the first triangle
    uint32_t count = 0; // leaf: how many triangles; 0 for an inner node
};
struct TriangleBvh::BinaryNode {
    BinaryChild children[2];
};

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
    BinaryChild root;
    std::vector<BinaryNode> binary;
    binary.reserve(boxed.size() / 2 + 1);
    std::vector<Task> tasks{{0, uint32_t(builder.refs.size()), 0, kRootSlot, 0}};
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

        BinaryChild child{bounds, 0, 0};
        const bool leaf = middle == task.begin || middle == task.end;
        if (leaf) {
            child.index = uint32_t(m_triangles.size());
            child.count = count;
            for (uint32_t i = task.begin; i < task.end; ++i)
                m_triangles.push_back(corners(boxed[builder.refs[i].triangle]));
        } else {
            child.index = uint32_t(binary.size());
            binary.push_back({});
        }
        (task.parent == kRootSlot ? root : binary[task.parent].children[task.slot]) = child;
        if (leaf)
            continue;
        tasks.push_back({middle, task.end, task.depth + 1, child.index, 1});
        tasks.push_back({task.begin, middle, task.depth + 1, child.index, 0});
    }
    collapse(root, binary);
}

// Each four-wide node takes the children of one binary subtree: it starts
// with the subtree's two children and keeps opening the inner child with the
// largest box until it has four (or only leaves). Depth-first, so a node's
// first inner child tends to follow it in memory.
void TriangleBvh::collapse(const BinaryChild& root, const std::vector<BinaryNode>& binary) {
    m_nodes.reserve(binary.size() / 2 + 1);
    struct Pending {
        BinaryChild child; // inner
        uint32_t parent;   // the four-wide node that points to it; UINT32_MAX for the root
        int slot;
    };
    const auto emptyNode = [] {
        Node node;
        for (int row = 0; row < 6; ++row)
            for (int slot = 0; slot < kWidth; ++slot)
                node.bounds[row][slot] = std::numeric_limits<float>::infinity();
        for (int slot = 0; slot < kWidth; ++slot) {
            node.index[slot] = 0;
            node.count[slot] = 0;
        }
        return node;
    };
    const auto place = [](Node& node, int slot, const BinaryChild& child) {
        for (int axis = 0; axis < 3; ++axis) {
            node.bounds[axis][slot] = child.box.min[axis];
            node.bounds[3 + axis][slot] = child.box.max[axis];
        }
        node.index[slot] = child.index;
        node.count[slot] = child.count;
    };

    if (root.count != 0) {
        // A single leaf: a root with one occupied slot.
        m_nodes.push_back(emptyNode());
        place(m_nodes[0], 0, root);
        return;
    }
    std::vector<Pending> pending{{root, UINT32_MAX, 0}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();

        std::array<BinaryChild, kWidth> children;
        int size = 0;
        for (const BinaryChild& c : binary[next.child.index].children)
            children[size++] = c;
        while (size < kWidth) {
            int widest = -1;
            for (int i = 0; i < size; ++i)
                if (children[i].count == 0 &&
                    (widest < 0 || children[i].box.area() > children[widest].box.area()))
                    widest = i;
            if (widest < 0)
                break;
            const BinaryNode& opened = binary[children[widest].index];
            children[widest] = opened.children[0];
            children[size++] = opened.children[1];
        }

        const uint32_t index = uint32_t(m_nodes.size());
        m_nodes.push_back(emptyNode());
        if (next.parent != UINT32_MAX)
            m_nodes[next.parent].index[next.slot] = index;
        // Pushed in reverse, so the first inner child is expanded next.
        for (int slot = size - 1; slot >= 0; --slot) {
            place(m_nodes[index], slot, children[slot]);
            if (children[slot].count == 0)
                pending.push_back({children[slot], index, slot});
        }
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
    } else if (!m_nodes.empty()) {
        const float margin = (maxAbs(p) + m_magnitude) * kRelativeMargin;
        const glm::vec3 segment = q - p;
        SlabRay ray;
        for (int axis = 0; axis < 3; ++axis) {
            // A tiny stand-in for a zero component keeps 0 * infinity out of the slabs.
            const float s = segment[axis] != 0.0f ? segment[axis] : 1e-30f;
            ray.inverse[axis] = 1.0f / s;
            // Each box grows by the margin on every side: its lower planes are
            // tested from an origin moved up by the margin, its upper ones
            // from an origin moved down.
            ray.lowOrigin[axis] = p[axis] + margin;
            ray.highOrigin[axis] = p[axis] - margin;
        }

        std::array<uint32_t, kWidth*(kMaxDepth + 2)> stack;
        int size = 0;
        stack[size++] = 0;
        while (size > 0) {
            uint32_t current = stack[--size];
            for (;;) {
                const Node& node = m_nodes[current];
                const unsigned crossedMask = crossedChildren(node.bounds, ray);
                // The walk waits on memory, not on arithmetic: ask for every
                // crossed child at once, so that the loads overlap each other
                // and the leaf tests below.
                for (unsigned bits = crossedMask; bits != 0; bits &= bits - 1) {
                    const int slot = std::countr_zero(bits);
                    if (node.count[slot] != 0) {
                        const Triangle* first = &m_triangles[node.index[slot]];
                        for (uint32_t i = 0; i < node.count[slot]; i += 64 / sizeof(Triangle) + 1)
                            prefetch(first + i);
                        prefetch(first + node.count[slot] - 1);
                    } else {
                        prefetch(&m_nodes[node.index[slot]]);
                        prefetch(reinterpret_cast<const char*>(&m_nodes[node.index[slot]]) + 64);
                    }
                }
                unsigned crossed = crossedMask;
                uint32_t next = UINT32_MAX;
                while (crossed != 0) {
                    const int slot = std::countr_zero(crossed);
                    crossed &= crossed - 1;
                    if (node.count[slot] != 0)
                        testTriangles(std::span(m_triangles).subspan(node.index[slot], node.count[slot]), p,
                                      q, hits);
                    else if (next == UINT32_MAX)
                        next = node.index[slot];
                    else
                        stack[size++] = node.index[slot];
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
