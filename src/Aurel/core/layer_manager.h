#pragma once

#include "TarnFoundation/object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Aurel {

// Gives named layers their bits: the layer at index i owns bit 1 << i, so at
// most 32 names exist.
class LayerManager : public TarnFoundation::Object {
public:
    static constexpr std::size_t kMaxLayers = 32;

    // False once 32 names are registered, even for a known name; a known name
    // keeps its index.
    bool addLayer(const std::string& name);

    // The OR of the bits of `names`. Throws std::out_of_range for a name that
    // was never added.
    std::uint32_t layerMask(const std::vector<std::string>& names) const;

    const std::vector<std::string>& layerNames() const noexcept { return m_names; }

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::size_t> m_indices;
};

} // namespace Aurel
