#pragma once

#include <cstdint>
#include <type_traits>

namespace TarnGpu {

// A set of bits of one flag enumeration. The numeric values are Vulkan's, so
// the backend passes `toInt()` straight through.
template <typename Bits>
class Flags {
public:
    using Mask = std::underlying_type_t<Bits>;

    constexpr Flags() = default;
    constexpr Flags(Bits bit)
        : m_mask(static_cast<Mask>(bit)) {}
    static constexpr Flags fromInt(Mask mask) {
        Flags flags;
        flags.m_mask = mask;
        return flags;
    }

    constexpr Mask toInt() const noexcept { return m_mask; }
    constexpr bool testFlag(Bits bit) const noexcept {
        return (m_mask & static_cast<Mask>(bit)) == static_cast<Mask>(bit);
    }
    constexpr explicit operator bool() const noexcept { return m_mask != 0; }

    constexpr Flags operator|(Flags other) const { return fromInt(m_mask | other.m_mask); }
    constexpr Flags operator&(Flags other) const { return fromInt(m_mask & other.m_mask); }
    constexpr Flags& operator|=(Flags other) {
        m_mask |= other.m_mask;
        return *this;
    }
    friend constexpr bool operator==(Flags, Flags) = default;

private:
    Mask m_mask = 0;
};

} // namespace TarnGpu

// Lets `A | B` of a flag enumeration produce its Flags set.
#define TARNGPU_DECLARE_FLAGS(Bits)                                                                          \
    inline constexpr ::TarnGpu::Flags<Bits> operator|(Bits a, Bits b) {                                      \
        return ::TarnGpu::Flags<Bits>(a) | b;                                                                \
    }
