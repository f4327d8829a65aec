/*
 * Sorts the sets by number so that one pass can fold each into the last one kept. A conflict is
 * recorded but does not stop the pass, and bindings are sorted at the end, once merging has
 * finished appending them.
 */
#include "Aurel/formats/descriptor_set_merge.h"

#include <algorithm>
#include <fmt/format.h>

namespace Aurel {

namespace {

// Bindings found in only one of the sets never conflict, so an empty set is compatible with any
// other.
bool compatible(const ShaderDescriptorSet& a, const ShaderDescriptorSet& b) {
    for (const auto& x : a.bindings)
        for (const auto& y : b.bindings)
            if (x.binding == y.binding && (x.count != y.count || x.type != y.type))
                return false;
    return true;
}

// Call only after compatible() returned true, as count and type are not checked here; bindings new
// to earlier are moved out of later.
void combineInto(ShaderDescriptorSet& earlier, ShaderDescriptorSet& later) {
    for (auto& binding : later.bindings) {
        auto same =
            std::find_if(earlier.bindings.begin(), earlier.bindings.end(),
                         [&](const ShaderResourceBinding& b) { return b.binding == binding.binding; });
        if (same != earlier.bindings.end())
            same->stages |= binding.stages;
        else
            earlier.bindings.push_back(std::move(binding));
    }
}

} // namespace

MergedDescriptorSets mergeDescriptorSets(std::vector<ShaderDescriptorSet> sets) {
    std::stable_sort(
        sets.begin(), sets.end(),
        [](const ShaderDescriptorSet& a, const ShaderDescriptorSet& b) { return a.set < b.set; });
    MergedDescriptorSets result;
    for (auto& entry : sets) {
        // Sorting made equal numbers neighbours, so only the last kept set is compared; after a
        // conflict that is the newer one.
        if (!result.sets.empty() && result.sets.back().set == entry.set) {
            if (compatible(result.sets.back(), entry)) {
                combineInto(result.sets.back(), entry);
                continue;
            }
            result.valid = false;
            result.errors.push_back(
                fmt::format("Found multiple incompatible descriptor sets with set number = {}", entry.set));
        }
        result.sets.push_back(std::move(entry));
    }
    for (auto& set : result.sets)
        std::stable_sort(set.bindings.begin(), set.bindings.end(),
                         [](const ShaderResourceBinding& a, const ShaderResourceBinding& b) {
                             return a.binding < b.binding;
                         });
    return result;
}

} // namespace Aurel
