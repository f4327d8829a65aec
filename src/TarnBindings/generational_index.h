#pragma once

#include <cstdint>

namespace TarnBindings {

// An index into a slot array plus the generation the slot had when the index
// was handed out. Passed around as one 64-bit id: index in the low half,
// generation in the high half.
struct GenerationalIndex {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr std::uint64_t id() const noexcept {
        return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint64_t>(index);
    }

    static constexpr GenerationalIndex fromId(std::uint64_t id) noexcept {
        return {static_cast<std::uint32_t>(id & 0xffffffffu), static_cast<std::uint32_t>(id >> 32)};
    }

    friend constexpr bool operator==(const GenerationalIndex&, const GenerationalIndex&) = default;
};

} // namespace TarnBindings
