#pragma once

#include "TarnGpu/pool.h"

#include <unistd.h>

namespace TarnGpu {

class VulkanResourceManager;

// The live objects of one kind, with the manager that holds the kinds they
// are made from and on. Each kind's registry adds its create, its delete and
// the one destroy its Vulkan objects go through.
template <typename T, typename H>
class VulkanRegistry : public Pool<T, H> {
public:
    using Object = T;
    explicit VulkanRegistry(VulkanResourceManager& manager)
        : m_manager(manager) {}

protected:
    VulkanResourceManager& m_manager;
};

// An exported descriptor belongs to the object it was taken from.
inline void closeExternalHandle(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace TarnGpu
