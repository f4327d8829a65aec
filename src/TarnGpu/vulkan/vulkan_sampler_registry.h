/*
 * Declares the registry that creates samplers from options and hands them out as handles; deletion
 * starts from a handle, while destroy works on an already resolved device and record.
 */
#pragma once

#include "TarnGpu/sampler_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanSamplerRegistry : public VulkanRegistry<VulkanSampler, Sampler_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Sampler_t> create(const Handle<Device_t>& device, const SamplerOptions& options);
    void deleteObject(const Handle<Sampler_t>& handle);
    void destroy(VulkanDevice& device, VulkanSampler& sampler);
};

} // namespace TarnGpu
