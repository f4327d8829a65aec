#pragma once

#include "Aurel/cameras/clip_depth.h"
#include "Aurel/scene/render_state_set.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>

namespace Aurel {

class Entity;

// One pass of the forward algorithm over the mesh renderers: which entities
// it draws (by their layer bits), in what order, and with which state
// overrides for its pipelines.
struct RenderPhase {
    enum class Type : uint32_t {
        Opaque = 0,   // grouped by mesh, then material
        Alpha = 1,    // back to front
        Unsorted = 2, // in the order the mesh renderers were added
    };

    // How an entity's layer mask L is compared with `layerMask` M.
    enum class LayerFilter : uint32_t {
        AllBits = 0,    // (M & L) == M; an empty mask takes every entity
        AnyBit = 1,     // (M & L) != 0
        NoBit = 2,      // (M & L) == 0
        NotAllBits = 3, // (M & L) != M
    };

    uint32_t layerMask = 0;
    Type type = Type::Opaque;
    LayerFilter layerFilter = LayerFilter::AllBits;
    // Shared between copies of the phase list; the algorithm copies it before
    // filling in the target's formats.
    std::shared_ptr<RenderStateSet> renderStates;
    // Skip mesh renderers whose bounding sphere lies outside the frusta of
    // both eyes.
    bool frustumCulling = false;

    // The depth test that lets nearer surfaces through, for the engine's
    // depth convention.
    static constexpr TarnGpu::CompareOperation kNearerDepthPasses =
        kNearClipDepth > kFarClipDepth ? TarnGpu::CompareOperation::Greater : TarnGpu::CompareOperation::Less;

    // Every entity, opaque, with depth test and writes on (nearer passes).
    static RenderPhase defaultPhase();

    friend bool operator==(const RenderPhase&, const RenderPhase&) = default;
};

// Whether an entity with layer mask `entityLayerMask` is drawn by `phase`.
bool passesLayerFilter(const RenderPhase& phase, uint32_t entityLayerMask) noexcept;

// Bit i set: member of phase i. Phases are addressed by one 32-bit word.
using PhaseMembership = std::bitset<32>;
inline constexpr std::size_t kMaxRenderPhases = 32;

// The phases `entity` belongs to; none without an entity. More phases than a
// membership can address throw std::out_of_range.
PhaseMembership phaseMembership(std::span<const RenderPhase> phases, const Entity* entity);

} // namespace Aurel
