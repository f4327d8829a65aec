/*
 * Maps and synchronises buffer memory by forwarding to the allocator that holds the allocation.
 */
#include "TarnGpu/vulkan/vulkan_buffer.h"

#include "TarnGpu/utils/logging.h"

namespace TarnGpu {

void* VulkanBuffer::map() {
    void* data = nullptr;
    const VkResult result = allocator->map(allocation, &data);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Unable to map buffer memory: {}", int(result));
        return nullptr;
    }
    // Stored only on success, so a failed map leaves an earlier pointer in place.
    mapped = data;
    return data;
}

void VulkanBuffer::unmap() {
    if (!mapped)
        return;
    allocator->unmap(allocation);
    // Mappings can nest, so the pointer is kept until the last one ends.
    if (allocation->mapCount == 0)
        mapped = nullptr;
}

void VulkanBuffer::invalidate() {
    allocator->invalidate(allocation);
}

void VulkanBuffer::flush() {
    allocator->flush(allocation);
}

} // namespace TarnGpu
