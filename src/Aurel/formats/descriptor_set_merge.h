#pragma once

#include "Aurel/formats/shader_introspection.h"

#include <string>
#include <vector>

namespace Aurel {

struct MergedDescriptorSets {
    std::vector<ShaderDescriptorSet> sets; // ascending set numbers, bindings ascending within a set
    bool valid = true;
    std::vector<std::string> errors;
};

// Combines the descriptor sets of all stages of a program into one list.
// Entries with equal set numbers are merged when no binding number occurs in
// both with a different count or type (stage flags are OR-ed, new bindings
// appended); otherwise both are kept, the result is invalid and the error
// "Found multiple incompatible descriptor sets with set number = N" is noted.
MergedDescriptorSets mergeDescriptorSets(std::vector<ShaderDescriptorSet> sets);

} // namespace Aurel
