/*
 * Hands each new layer name the next free bit and turns lists of names into masks.
 */
#include "Aurel/core/layer_manager.h"

#include <stdexcept>

namespace Aurel {

bool LayerManager::addLayer(const std::string& name) {
    if (m_names.size() >= kMaxLayers) {
        return false;
    }
    // The index is the count before the push, so m_names and m_indices agree; a duplicate name
    // inserts nothing.
    if (m_indices.try_emplace(name, m_names.size()).second) {
        m_names.push_back(name);
    }
    return true;
}

std::uint32_t LayerManager::layerMask(const std::vector<std::string>& names) const {
    std::uint32_t mask = 0;
    for (const std::string& name : names) {
        const auto it = m_indices.find(name);
        if (it == m_indices.end()) {
            throw std::out_of_range("invalid unordered_map<K, T> key");
        }
        mask |= std::uint32_t{1} << it->second;
    }
    return mask;
}

} // namespace Aurel
