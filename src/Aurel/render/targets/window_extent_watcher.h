#pragma once

#include <cstdint>

namespace Aurel {

// Where a render target learns the size of what it renders to: the window
// of a surface, or whatever an offscreen target stands in for.
class WindowExtentWatcher {
public:
    virtual ~WindowExtentWatcher() = default;
    // In pixels; 0 while the window is minimised.
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual float scaleFactor() const = 0;
};

} // namespace Aurel
