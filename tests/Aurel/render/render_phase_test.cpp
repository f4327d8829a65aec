/*
 * Pins down the default render phase and the rules by which an entity's layers decide which phases
 * it belongs to. passesLayerFilter judges one phase against a layer mask, while phaseMembership
 * takes a list of phases and an entity and answers with a bit set. The tests work on plain values
 * and need no GPU device.
 */
#include "Aurel/core/entity.h"
#include "Aurel/render/render_phase.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using Aurel::RenderPhase;
using Filter = RenderPhase::LayerFilter;

// A mask of 0 with AllBits lets every entity through, since no bit is required; the loop at the
// end tries this with no layer, one layer and all layers.
TEST(RenderPhase, DefaultPhaseDrawsEveryEntityOpaqueWithNearerSurfacesPassingTheDepthTest) {
    const RenderPhase phase = RenderPhase::defaultPhase();
    EXPECT_EQ(phase.layerMask, 0u);
    EXPECT_EQ(phase.type, RenderPhase::Type::Opaque);
    EXPECT_EQ(phase.layerFilter, Filter::AllBits);
    EXPECT_FALSE(phase.frustumCulling);
    // These two checks are ASSERTs because the lines after them dereference the optionals.
    ASSERT_TRUE(phase.renderStates);
    ASSERT_TRUE(phase.renderStates->depthStencil);
    EXPECT_TRUE(phase.renderStates->depthStencil->depthTestEnabled);
    EXPECT_TRUE(phase.renderStates->depthStencil->depthWritesEnabled);
    EXPECT_EQ(phase.renderStates->depthStencil->depthCompareOperation, TarnGpu::CompareOperation::Greater)
        << "the near plane has depth 1, the far plane 0";
    EXPECT_FALSE(phase.renderStates->primitive);
    EXPECT_FALSE(phase.renderStates->multisample);
    EXPECT_FALSE(phase.renderStates->colorTargets);
    for (uint32_t layers : {0u, 1u, 0xffffffffu})
        EXPECT_TRUE(Aurel::passesLayerFilter(phase, layers)) << layers;
}

// One row of the filter table; `member` is the expected answer.
struct FilterCase {
    Filter filter;
    uint32_t phaseMask;
    uint32_t entityLayers;
    bool member;
};

TEST(RenderPhase, LayerFiltersCompareTheEntityLayersWithTheMask) {
    // With mask 0b0110 and layers 0b0010 the common bits are 0b0010: not zero, so AnyBit passes
    // and NoBit fails, and not the whole mask, so AllBits fails and NotAllBits passes. A zero mask
    // has no bit to match or to lack, hence AnyBit and NotAllBits reject everything there.
    const std::vector<FilterCase> cases = {
        // all bits of the mask
        {Filter::AllBits, 0b0110, 0b0110, true},
        {Filter::AllBits, 0b0110, 0b1111, true},
        {Filter::AllBits, 0b0110, 0b0010, false},
        {Filter::AllBits, 0b0110, 0b0000, false},
        // at least one bit
        {Filter::AnyBit, 0b0110, 0b0010, true},
        {Filter::AnyBit, 0b0110, 0b1001, false},
        {Filter::AnyBit, 0, 0xffffffff, false},
        // none of the bits: the phase an entity without those layers lands in
        {Filter::NoBit, 0b0110, 0b1001, true},
        {Filter::NoBit, 0b0110, 0b0100, false},
        {Filter::NoBit, 0, 0xffffffff, true},
        // not all of the bits
        {Filter::NotAllBits, 0b0110, 0b0010, true},
        {Filter::NotAllBits, 0b0110, 0b0000, true},
        {Filter::NotAllBits, 0b0110, 0b1110, false},
        {Filter::NotAllBits, 0, 0b1, false},
    };
    for (const FilterCase& c : cases) {
        const RenderPhase phase{.layerMask = c.phaseMask, .layerFilter = c.filter};
        EXPECT_EQ(Aurel::passesLayerFilter(phase, c.entityLayers), c.member)
            << "filter " << uint32_t(c.filter) << " mask " << c.phaseMask << " layers " << c.entityLayers;
    }
}

TEST(RenderPhase, MembershipHasOneBitPerPhase) {
    Aurel::Entity opaque;
    opaque.layerMask.set(0b01);
    Aurel::Entity alpha;
    alpha.layerMask.set(0b10);
    const std::vector<RenderPhase> phases = {
        {.layerMask = 0b01, .layerFilter = Filter::AllBits},
        {.layerMask = 0b10, .type = RenderPhase::Type::Alpha, .layerFilter = Filter::AllBits},
        {.layerMask = 0b01, .layerFilter = Filter::NoBit},
    };
    // Bit i stands for phase i. Layer 0b01 satisfies phase 0, lacks the bit of phase 1 and is
    // excluded by phase 2.
    EXPECT_EQ(Aurel::phaseMembership(phases, &opaque), Aurel::PhaseMembership(0b001));
    // Layer 0b10 fails phase 0 but passes phases 1 and 2, so an entity can be in several phases at
    // once.
    EXPECT_EQ(Aurel::phaseMembership(phases, &alpha), Aurel::PhaseMembership(0b110));
    // A mesh renderer without an entity is drawn by no phase.
    EXPECT_TRUE(Aurel::phaseMembership(phases, nullptr).none());
}

TEST(RenderPhase, ThirtyTwoPhasesAreAddressedAndAThirtyThirdIsOutOfRange) {
    Aurel::Entity entity;
    std::vector<RenderPhase> phases(32, RenderPhase::defaultPhase());
    // Default phases accept any entity, so all() also shows that the set has no bits beyond the 32
    // phases.
    EXPECT_TRUE(Aurel::phaseMembership(phases, &entity).all());
    phases.push_back(RenderPhase::defaultPhase());
    EXPECT_THROW(Aurel::phaseMembership(phases, &entity), std::out_of_range);
}

} // namespace
