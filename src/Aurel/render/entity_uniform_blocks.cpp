#include "Aurel/render/entity_uniform_blocks.h"

namespace Aurel::Render {

uint32_t entitySlotStride(uint64_t minUniformBufferOffsetAlignment) noexcept {
    // An alignment of 0 (an adapter that reports none) aligns nothing.
    const uint64_t a = std::max<uint64_t>(1, minUniformBufferOffsetAlignment);
    // The largest multiple of a not above a + 63, which is at least 64.
    return uint32_t(a + 63 - ((a + 63) % a));
}

} // namespace Aurel::Render
