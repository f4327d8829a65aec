#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>

namespace Aurel {

// One triangle of a triangle volume's cache: its vertex indices and local
// positions, in the winding that is tested.
struct CachedTriangle {
    std::array<uint32_t, 3> indices{};
    std::array<glm::vec3, 3> positions{};
};

} // namespace Aurel
