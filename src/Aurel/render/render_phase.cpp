/*
 * Decides which render phases an entity is drawn in, by comparing its layer mask with each phase's
 * mask and filter.
 */
#include "Aurel/render/render_phase.h"

#include "Aurel/core/entity.h"

#include <stdexcept>
#include <string>

namespace Aurel {

RenderPhase RenderPhase::defaultPhase() {
    auto states = std::make_shared<RenderStateSet>();
    // Only the depth state is set; createPipeline() fills the rest with its defaults. Each call
    // allocates a new set, so two default phases compare unequal.
    states->depthStencil = TarnGpu::DepthStencilOptions{
        .depthTestEnabled = true,
        .depthWritesEnabled = true,
        .depthCompareOperation = kNearerDepthPasses,
    };
    return RenderPhase{.renderStates = std::move(states)};
}

bool passesLayerFilter(const RenderPhase& phase, uint32_t entityLayerMask) noexcept {
    const uint32_t mask = phase.layerMask;
    // Mask 6 and entity layers 2 share 2: AnyBit and NotAllBits accept, AllBits and NoBit refuse.
    // With mask 0, AllBits and NoBit accept every entity, the other two none.
    const uint32_t common = mask & entityLayerMask;
    switch (phase.layerFilter) {
    case RenderPhase::LayerFilter::AllBits:
        return common == mask;
    case RenderPhase::LayerFilter::AnyBit:
        return common != 0;
    case RenderPhase::LayerFilter::NoBit:
        return common == 0;
    case RenderPhase::LayerFilter::NotAllBits:
        return common != mask;
    }
    // A filter value outside the four selects nothing rather than everything.
    return false;
}

PhaseMembership phaseMembership(std::span<const RenderPhase> phases, const Entity* entity) {
    PhaseMembership membership;
    if (!entity)
        return membership;
    // 32 phases pass, 33 throw before any bit is set.
    if (phases.size() > kMaxRenderPhases)
        throw std::out_of_range("render phase index " + std::to_string(kMaxRenderPhases) +
                                " is beyond the 32 phases a mesh renderer can belong to");
    const uint32_t layers = entity->layerMask.get();
    for (std::size_t i = 0; i < phases.size(); ++i)
        membership.set(i, passesLayerFilter(phases[i], layers));
    return membership;
}

} // namespace Aurel
