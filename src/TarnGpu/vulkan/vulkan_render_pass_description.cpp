/*
 * Turns a render pass description into one size_t by folding its fields into a running seed in a
 * fixed order. Colour resolve layouts count only when hasResolve is set, and depth fields only
 * when hasDepth is set. Equal descriptions must give equal hashes, so nothing may be hashed here
 * that the description's == ignores.
 */
#include "TarnGpu/vulkan/vulkan_render_pass_description.h"

#include <functional>

namespace TarnGpu {

namespace {

void hashCombine(size_t& seed, uint64_t value) {
    // The shifted copies of the seed make the result depend on the order of the calls, so the same
    // values in other fields give a different mix.
    seed ^= std::hash<uint64_t>()(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace

size_t renderPassKey(const RenderPassDescription& d) {
    size_t seed = 0;
    hashCombine(seed, d.colors.size());
    for (const auto& color : d.colors) {
        hashCombine(seed, uint64_t(color.format));
        hashCombine(seed, uint64_t(color.load));
        hashCombine(seed, uint64_t(color.store));
        hashCombine(seed, uint64_t(color.initialLayout));
        hashCombine(seed, uint64_t(color.layout));
        hashCombine(seed, uint64_t(color.finalLayout));
        hashCombine(seed, color.hasResolve);
        if (color.hasResolve) {
            hashCombine(seed, uint64_t(color.resolveInitialLayout));
            hashCombine(seed, uint64_t(color.resolveFinalLayout));
        }
    }
    hashCombine(seed, d.hasDepth);
    if (d.hasDepth) {
        hashCombine(seed, uint64_t(d.depthFormat));
        hashCombine(seed, uint64_t(d.depthLoad));
        hashCombine(seed, uint64_t(d.depthStore));
        hashCombine(seed, uint64_t(d.stencilLoad));
        hashCombine(seed, uint64_t(d.stencilStore));
        hashCombine(seed, uint64_t(d.depthInitialLayout));
        hashCombine(seed, uint64_t(d.depthLayout));
        hashCombine(seed, uint64_t(d.depthFinalLayout));
        // Hashed even when hasDepthResolve is false; == compares these fields in that case too.
        hashCombine(seed, d.hasDepthResolve);
        hashCombine(seed, uint64_t(d.depthResolveInitialLayout));
        hashCombine(seed, uint64_t(d.depthResolveFinalLayout));
        hashCombine(seed, uint64_t(d.depthResolveMode));
        hashCombine(seed, uint64_t(d.stencilResolveMode));
    }
    hashCombine(seed, uint64_t(d.samples));
    hashCombine(seed, d.viewCount);
    return seed;
}

} // namespace TarnGpu
