/*
 * Declares the registry that creates buffers, with or without initial data, keeps them under
 * handles and releases them; a null initialData leaves the contents undefined.
 */
#pragma once

#include "TarnGpu/buffer_options.h"
#include "TarnGpu/vulkan/vulkan_buffer.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanBufferRegistry : public VulkanRegistry<VulkanBuffer, Buffer_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Buffer_t> create(const Handle<Device_t>& device, const BufferOptions& options,
                            const void* initialData);
    void deleteObject(const Handle<Buffer_t>& handle);
    void destroy(VulkanDevice& device, VulkanBuffer& buffer);
};

} // namespace TarnGpu
