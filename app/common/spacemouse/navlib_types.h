#pragma once

// Value types of the navigation library's properties, as the accessors see
// them. Every component is a 64-bit float.

#include <cstdint>
#include <string>
#include <vector>

namespace navlib {

// Element k is element k of a column-by-column 4x4 matrix.
struct matrix {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double& operator[](int k) { return m[k]; }
    double operator[](int k) const { return m[k]; }
};

struct box {
    double min_x = 0, min_y = 0, min_z = 0;
    double max_x = 0, max_y = 0, max_z = 0;
};

struct frustum {
    double left = 0, right = 0, bottom = 0, top = 0, nearVal = 0, farVal = 0;
};

struct point {
    double x = 0, y = 0, z = 0;
};

struct vector {
    double x = 0, y = 0, z = 0;
};

struct plane {
    double n_x = 0, n_y = 0, n_z = 0, d = 0;
};

using bool_t = std::uint32_t;

} // namespace navlib

namespace TDx {

// One image the driver may show for a command: an encoded image file in memory.
struct CImage {
    std::string id;
    std::string data;
    std::uint32_t index = 0;
};

using ImageList = std::vector<CImage>;

} // namespace TDx
