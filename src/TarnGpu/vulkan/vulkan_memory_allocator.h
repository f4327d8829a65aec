#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/vulkan/block_suballocator.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
#include <vulkan/vulkan.h>

namespace TarnGpu {

struct MemoryBlock;

// One piece of device memory handed out by the allocator: either a range of
// a shared block or a dedicated memory object of its own.
struct MemoryAllocation {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t memoryTypeIndex = 0;
    VkMemoryPropertyFlags propertyFlags = 0;
    MemoryBlock* block = nullptr; // null for a dedicated allocation
    uint32_t mapCount = 0;
    void* dedicatedMapping = nullptr;
};

// Device-memory allocator of one device. Small resources share large blocks
// (one list of blocks per memory type); large ones, exportable ones and those
// the driver wants alone get dedicated memory. A device has two: an ordinary
// one and one whose memory can be exported as file descriptors.
class VulkanMemoryAllocator {
public:
    static constexpr uint64_t kDefaultBlockSize = 64ull * 1024 * 1024;

    struct Options {
        VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
        VkDevice device = VK_NULL_HANDLE;
        // Handle types every allocation is exportable as (0: not exportable).
        VkExternalMemoryHandleTypeFlags exportHandleTypes = 0;
        uint64_t preferredBlockSize = kDefaultBlockSize;
    };

    explicit VulkanMemoryAllocator(const Options& options);
    ~VulkanMemoryAllocator();
    VulkanMemoryAllocator(const VulkanMemoryAllocator&) = delete;
    VulkanMemoryAllocator& operator=(const VulkanMemoryAllocator&) = delete;

    VkResult createBuffer(const VkBufferCreateInfo& info, MemoryUsage usage, bool dedicated, VkBuffer* buffer,
                          MemoryAllocation** allocation);
    VkResult createImage(const VkImageCreateInfo& info, MemoryUsage usage, bool dedicated, VkImage* image,
                         MemoryAllocation** allocation);
    void destroyBuffer(VkBuffer buffer, MemoryAllocation* allocation);
    void destroyImage(VkImage image, MemoryAllocation* allocation);

    // `dedicatedBuffer`/`dedicatedImage` name the resource a dedicated
    // allocation is made for (at most one of them).
    VkResult allocate(const VkMemoryRequirements& requirements, MemoryUsage usage, bool linear,
                      bool dedicated, VkBuffer dedicatedBuffer, VkImage dedicatedImage,
                      MemoryAllocation** allocation);
    void free(MemoryAllocation* allocation);

    // Mapping is counted per allocation and per block: the memory object stays
    // mapped while any of its allocations is.
    VkResult map(MemoryAllocation* allocation, void** data);
    void unmap(MemoryAllocation* allocation);
    // Ranges are relative to the allocation; size ~0 means to its end. Only
    // memory that is not host-coherent needs these.
    VkResult flush(MemoryAllocation* allocation, uint64_t offset = 0, uint64_t size = ~uint64_t(0));
    VkResult invalidate(MemoryAllocation* allocation, uint64_t offset = 0, uint64_t size = ~uint64_t(0));

    size_t allocationCount() const noexcept { return m_allocations.size(); }
    size_t blockCount() const noexcept;
    // Bytes of every live allocation, for leak checks.
    uint64_t allocatedBytes() const noexcept;
    bool isExportable() const noexcept { return m_exportHandleTypes != 0; }
    const VkPhysicalDeviceMemoryProperties& memoryProperties() const noexcept { return m_memoryProperties; }

    // Memory types for a usage among `typeBits`, best first.
    static std::vector<uint32_t> candidateMemoryTypes(const VkPhysicalDeviceMemoryProperties& properties,
                                                      uint32_t typeBits, MemoryUsage usage);
    // The range to flush or invalidate: [offset, offset + size) of a memory
    // object widened to whole non-coherent atoms and kept inside the object.
    static std::pair<uint64_t, uint64_t> atomAlignedRange(uint64_t offset, uint64_t size, uint64_t atomSize,
                                                          uint64_t memorySize);

private:
    VkResult allocateDedicated(const VkMemoryRequirements& requirements, uint32_t typeIndex, VkBuffer buffer,
                               VkImage image, MemoryAllocation& allocation);
    VkResult allocateFromBlocks(const VkMemoryRequirements& requirements, uint32_t typeIndex, bool linear,
                                MemoryAllocation& allocation);
    VkResult allocateMemory(uint64_t size, uint32_t typeIndex, VkBuffer buffer, VkImage image,
                            VkDeviceMemory* memory);
    VkResult syncRange(MemoryAllocation* allocation, uint64_t offset, uint64_t size, bool flush);
    uint64_t blockSizeFor(uint32_t typeIndex) const;
    bool needsAtomAlignment(uint32_t typeIndex) const;

    VkDevice m_device;
    VkExternalMemoryHandleTypeFlags m_exportHandleTypes;
    uint64_t m_preferredBlockSize;
    VkPhysicalDeviceMemoryProperties m_memoryProperties{};
    uint64_t m_bufferImageGranularity = 1;
    uint64_t m_nonCoherentAtomSize = 1;
    std::vector<std::vector<std::unique_ptr<MemoryBlock>>> m_blocksByType;
    std::unordered_map<MemoryAllocation*, std::unique_ptr<MemoryAllocation>> m_allocations;
};

} // namespace TarnGpu
