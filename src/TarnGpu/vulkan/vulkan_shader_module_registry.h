/*
 * Declares the registry that builds shader modules from 32-bit code words and tracks them by
 * handle; deletion takes a handle, while destroy takes the device and record themselves.
 */
#pragma once

#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

#include <cstdint>
#include <vector>

namespace TarnGpu {

class VulkanDevice;

class VulkanShaderModuleRegistry : public VulkanRegistry<VulkanShaderModule, ShaderModule_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<ShaderModule_t> create(const Handle<Device_t>& device, const std::vector<uint32_t>& code);
    void deleteObject(const Handle<ShaderModule_t>& handle);
    void destroy(VulkanDevice& device, VulkanShaderModule& module);
};

} // namespace TarnGpu
