#include "Aurel/render/resource_deleter.h"

namespace Aurel::Render {

void ResourceDeleter::releaseFrameSlot(uint32_t) {
    destroyEverything();
}

void ResourceDeleter::destroyEverything() {
    // clear() keeps the capacity for the next frame.
    m_resources.clear();
}

} // namespace Aurel::Render
