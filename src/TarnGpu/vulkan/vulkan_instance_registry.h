#pragma once

#include "TarnGpu/api/api_objects.h"
#include "TarnGpu/vulkan/vulkan_instance.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

#include <string>
#include <vector>

namespace TarnGpu {

class VulkanInstanceRegistry : public VulkanRegistry<VulkanInstance, Instance_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Instance_t> create(const InstanceOptions& options);
    // An instance made by someone else, who keeps ownership of it.
    Handle<Instance_t> adopt(VkInstance instance, std::vector<std::string> enabledExtensions);
    // Its devices and surfaces go first, each with a warning.
    void deleteObject(const Handle<Instance_t>& handle);

    static std::vector<Extension> getInstanceExtensions();
};

} // namespace TarnGpu
