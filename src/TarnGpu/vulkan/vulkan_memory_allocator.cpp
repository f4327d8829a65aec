/*
 * Hands out device memory for buffers and images, either as a dedicated Vulkan allocation or as a
 * range cut from a larger block shared by resources of one memory type. createBuffer and
 * createImage make the resource, query its needs, call allocate, which tries the suitable memory
 * types from cheapest to costliest, and bind the result. m_allocations owns the live allocations,
 * and the other methods look a pointer up there before using it. Mappings are counted because
 * Vulkan forbids mapping a memory object that is already mapped. No lock is taken here, so callers
 * must serialise their calls.
 */
#include "TarnGpu/vulkan/vulkan_memory_allocator.h"

#include "TarnGpu/utils/logging.h"

#include <algorithm>

namespace TarnGpu {

// One shared VkDeviceMemory, cut up by `ranges`. mapCount is the sum of the map counts of the
// allocations inside it, and `mapping` holds the base address while that sum is above zero.
struct MemoryBlock {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t memoryTypeIndex = 0;
    BlockSuballocator ranges;
    void* mapping = nullptr;
    uint32_t mapCount = 0;
};

namespace {

// A type lacking a required flag is rejected. A missing preferred flag or a present avoided flag
// merely raises the type's cost.
struct UsageFlags {
    VkMemoryPropertyFlags required = 0;
    VkMemoryPropertyFlags preferred = 0;
    VkMemoryPropertyFlags avoided = 0;
};

UsageFlags usageFlags(MemoryUsage usage) {
    switch (usage) {
    case MemoryUsage::GpuOnly:
        // Nothing is required, so a device without a purely device-local type still gets a usable
        // one.
        return {0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT};
    case MemoryUsage::CpuOnly:
        // Coherence is required here, so memory of this usage needs no flush or invalidate.
        return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0,
                VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT};
    case MemoryUsage::CpuToGpu:
        return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    case MemoryUsage::GpuToCpu:
        return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, VK_MEMORY_PROPERTY_HOST_CACHED_BIT, 0};
    case MemoryUsage::CpuCopy:
        return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT};
    case MemoryUsage::GpuLazilyAllocated:
        // Many desktop devices have no such type; the candidate list is then empty and allocate
        // reports VK_ERROR_FEATURE_NOT_PRESENT.
        return {VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT, 0, 0};
    case MemoryUsage::Unknown:
        break;
    }
    // No wishes at all: the allowed types tie at cost 0 and the lowest index wins.
    return {};
}

int bitCount(uint32_t value) {
    return __builtin_popcount(value);
}

} // namespace

// Returns the indices of the usable memory types, best first. An empty result means that no type
// meets the hard requirements.
std::vector<uint32_t>
VulkanMemoryAllocator::candidateMemoryTypes(const VkPhysicalDeviceMemoryProperties& properties,
                                            uint32_t typeBits, MemoryUsage usage) {
    const UsageFlags flags = usageFlags(usage);
    std::vector<std::pair<int, uint32_t>> scored; // (cost, index)
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
        // Bit i of typeBits says whether the resource may live in memory type i.
        if (!(typeBits & (1u << i)))
            continue;
        const VkMemoryPropertyFlags typeFlags = properties.memoryTypes[i].propertyFlags;
        if ((typeFlags & flags.required) != flags.required)
            continue;
        // Protected memory needs a protected context this layer never makes.
        if (typeFlags & VK_MEMORY_PROPERTY_PROTECTED_BIT)
            continue;
        // A missing preferred flag weighs 2, a present avoided flag 1. For GpuOnly, a purely
        // device-local type costs 0, one that is also host-visible costs 1, and one that is
        // host-visible but not device-local costs 2 + 1 = 3.
        const int cost = bitCount(flags.preferred & ~typeFlags) * 2 + bitCount(flags.avoided & typeFlags);
        scored.emplace_back(cost, i);
    }
    // The sort is stable, so types of equal cost stay in the driver's index order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> result;
    result.reserve(scored.size());
    for (const auto& entry : scored)
        result.push_back(entry.second);
    return result;
}

// Widens a byte range to whole atoms, as Vulkan demands for flush and invalidate, and returns its
// start and length. With atom 64, offset 100 and size 50 become start 64 and length 128. The end
// is cut at memorySize, where Vulkan accepts a partial atom: with a memory size of 180 the length
// is 116.
std::pair<uint64_t, uint64_t> VulkanMemoryAllocator::atomAlignedRange(uint64_t offset, uint64_t size,
                                                                      uint64_t atomSize,
                                                                      uint64_t memorySize) {
    // Keeps the modulo below from dividing by zero.
    atomSize = std::max<uint64_t>(atomSize, 1);
    const uint64_t begin = offset - offset % atomSize;
    const uint64_t end = std::min(alignUp(offset + size, atomSize), memorySize);
    return {begin, end - begin};
}

VulkanMemoryAllocator::VulkanMemoryAllocator(const Options& options)
    : m_device(options.device)
    , m_exportHandleTypes(options.exportHandleTypes)
    , m_preferredBlockSize(options.preferredBlockSize) {
    vkGetPhysicalDeviceMemoryProperties(options.physicalDevice, &m_memoryProperties);
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(options.physicalDevice, &properties);
    m_bufferImageGranularity = properties.limits.bufferImageGranularity;
    m_nonCoherentAtomSize = properties.limits.nonCoherentAtomSize;
    // One block list per memory type, so a type index serves directly as the subscript.
    m_blocksByType.resize(m_memoryProperties.memoryTypeCount);
}

VulkanMemoryAllocator::~VulkanMemoryAllocator() {
    if (!m_allocations.empty()) {
        Logger::logger()->error("Memory allocator destroyed with {} live allocations; releasing them",
                                m_allocations.size());
        // free erases the entry it is given, so the loop takes begin() afresh each time instead of
        // advancing an iterator.
        while (!m_allocations.empty())
            free(m_allocations.begin()->first);
    }
    // free keeps an empty block per type for reuse, so blocks can remain even when each allocation
    // was returned properly.
    for (auto& blocks : m_blocksByType) {
        for (auto& block : blocks) {
            if (block->mapCount > 0)
                vkUnmapMemory(m_device, block->memory);
            vkFreeMemory(m_device, block->memory, nullptr);
        }
    }
}

// Counts shared blocks only; dedicated allocations do not appear here.
size_t VulkanMemoryAllocator::blockCount() const noexcept {
    size_t count = 0;
    for (const auto& blocks : m_blocksByType)
        count += blocks.size();
    return count;
}

// Sums the sizes the resources asked for, dedicated ones included. Atom padding and unused space
// in blocks are not counted.
uint64_t VulkanMemoryAllocator::allocatedBytes() const noexcept {
    uint64_t bytes = 0;
    for (const auto& [key, allocation] : m_allocations)
        bytes += allocation->size;
    return bytes;
}

uint64_t VulkanMemoryAllocator::blockSizeFor(uint32_t typeIndex) const {
    // Small heaps (integrated parts, software drivers) get smaller blocks so
    // that one block never takes a large share of the heap.
    const uint64_t heapSize =
        m_memoryProperties.memoryHeaps[m_memoryProperties.memoryTypes[typeIndex].heapIndex].size;
    // With a preferred size of 64 MiB, a 256 MiB heap gets 32 MiB blocks and an 8 GiB heap gets
    // the full 64 MiB. The lower bound of 1 keeps the size from being zero.
    return std::max<uint64_t>(std::min(m_preferredBlockSize, heapSize / 8), 1);
}

// True for memory the CPU can map but must flush or invalidate by hand. Only there can two
// neighbours in a block disturb each other by sharing an atom.
bool VulkanMemoryAllocator::needsAtomAlignment(uint32_t typeIndex) const {
    const VkMemoryPropertyFlags flags = m_memoryProperties.memoryTypes[typeIndex].propertyFlags;
    return (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) && !(flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
}

VkResult VulkanMemoryAllocator::allocateMemory(uint64_t size, uint32_t typeIndex, VkBuffer buffer,
                                               VkImage image, VkDeviceMemory* memory) {
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = size;
    info.memoryTypeIndex = typeIndex;

    // Both extension structs live at function scope because the pNext chain points to them until
    // vkAllocateMemory returns.
    VkExportMemoryAllocateInfo exportInfo{VK_STRUCTURE_TYPE_EXPORT_MEMORY_ALLOCATE_INFO};
    VkMemoryDedicatedAllocateInfo dedicatedInfo{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO};
    // Points at the pNext field where the next struct is to be linked, so either struct can be
    // present without the other.
    const void** tail = &info.pNext;
    if (m_exportHandleTypes != 0) {
        exportInfo.handleTypes = m_exportHandleTypes;
        *tail = &exportInfo;
        tail = &exportInfo.pNext;
    }
    // Vulkan allows at most one of the two to be set; createBuffer and createImage each pass only
    // their own. Shared blocks pass neither, since they are tied to no single resource.
    if (buffer != VK_NULL_HANDLE || image != VK_NULL_HANDLE) {
        dedicatedInfo.buffer = buffer;
        dedicatedInfo.image = image;
        *tail = &dedicatedInfo;
    }
    return vkAllocateMemory(m_device, &info, nullptr, memory);
}

VkResult VulkanMemoryAllocator::allocateDedicated(const VkMemoryRequirements& requirements,
                                                  uint32_t typeIndex, VkBuffer buffer, VkImage image,
                                                  MemoryAllocation& allocation) {
    const VkResult result = allocateMemory(requirements.size, typeIndex, buffer, image, &allocation.memory);
    if (result != VK_SUCCESS)
        return result;
    allocation.offset = 0;
    allocation.size = requirements.size;
    // A null block is what marks an allocation as dedicated for free, map, unmap and syncRange.
    allocation.block = nullptr;
    return VK_SUCCESS;
}

// Takes the first existing block with room and makes a new block only when none has any. A block
// joins the list only after the range has been placed in it.
VkResult VulkanMemoryAllocator::allocateFromBlocks(const VkMemoryRequirements& requirements,
                                                   uint32_t typeIndex, bool linear,
                                                   MemoryAllocation& allocation) {
    uint64_t alignment = requirements.alignment;
    uint64_t size = requirements.size;
    if (needsAtomAlignment(typeIndex)) {
        // Flushing or invalidating whole atoms must never touch a neighbour.
        alignment = std::max(alignment, m_nonCoherentAtomSize);
        // With atom 64, a request of 100 bytes aligned to 16 reserves 128 bytes aligned to 64.
        size = alignUp(size, m_nonCoherentAtomSize);
    }

    auto& blocks = m_blocksByType[typeIndex];
    for (auto& block : blocks) {
        if (const auto offset = block->ranges.allocate(size, alignment, linear)) {
            allocation.memory = block->memory;
            allocation.offset = *offset;
            // Records the size asked for, not the padded one, so that syncRange clamps to what the
            // resource really uses.
            allocation.size = requirements.size;
            allocation.block = block.get();
            return VK_SUCCESS;
        }
    }

    const uint64_t blockSize = blockSizeFor(typeIndex);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const VkResult result = allocateMemory(blockSize, typeIndex, VK_NULL_HANDLE, VK_NULL_HANDLE, &memory);
    if (result != VK_SUCCESS)
        return result;
    // Vulkan wants linear and optimal resources in one memory object kept bufferImageGranularity
    // apart, so the suballocator is given the granularity here and the `linear` flag with each
    // request.
    auto block = std::make_unique<MemoryBlock>(
        MemoryBlock{memory, typeIndex, BlockSuballocator(blockSize, m_bufferImageGranularity), nullptr, 0});
    const auto offset = block->ranges.allocate(size, alignment, linear);
    // Padding to the atom size can make the request larger than a small block. The memory is not
    // in any list yet, so it is released here, and the error code lets allocate go on to the next
    // type.
    if (!offset) {
        vkFreeMemory(m_device, memory, nullptr);
        return VK_ERROR_OUT_OF_DEVICE_MEMORY;
    }
    allocation.memory = memory;
    allocation.offset = *offset;
    allocation.size = requirements.size;
    allocation.block = block.get();
    // The list holds pointers to blocks, so allocation.block stays valid when the vector grows.
    blocks.push_back(std::move(block));
    return VK_SUCCESS;
}

// Tries the candidate types in order until one has memory. On success m_allocations owns the
// entry, and the caller's raw pointer stays valid until free; on failure the caller gets null.
VkResult VulkanMemoryAllocator::allocate(const VkMemoryRequirements& requirements, MemoryUsage usage,
                                         bool linear, bool dedicated, VkBuffer dedicatedBuffer,
                                         VkImage dedicatedImage, MemoryAllocation** allocation) {
    *allocation = nullptr;
    const auto types = candidateMemoryTypes(m_memoryProperties, requirements.memoryTypeBits, usage);
    if (types.empty())
        return VK_ERROR_FEATURE_NOT_PRESENT;

    // Exported memory is shared whole with its importer, so it never holds
    // more than one resource.
    const bool alone = dedicated || m_exportHandleTypes != 0;
    VkResult result = VK_ERROR_OUT_OF_DEVICE_MEMORY;
    for (const uint32_t typeIndex : types) {
        // A fresh entry for each try, so a failed type leaves nothing behind in the next one.
        auto entry = std::make_unique<MemoryAllocation>();
        entry->memoryTypeIndex = typeIndex;
        entry->propertyFlags = m_memoryProperties.memoryTypes[typeIndex].propertyFlags;
        // Requests above half a block get their own memory, as they would leave little room for
        // others. With 64 MiB blocks, that is anything over 32 MiB.
        const bool large = requirements.size > blockSizeFor(typeIndex) / 2;
        if (alone || large)
            result = allocateDedicated(requirements, typeIndex, dedicatedBuffer, dedicatedImage, *entry);
        else
            result = allocateFromBlocks(requirements, typeIndex, linear, *entry);
        if (result == VK_SUCCESS) {
            MemoryAllocation* raw = entry.get();
            m_allocations.emplace(raw, std::move(entry));
            *allocation = raw;
            return VK_SUCCESS;
        }
        // Running out of memory may affect just this heap, so the next type is worth trying. Other
        // errors end the search and are returned.
        if (result != VK_ERROR_OUT_OF_DEVICE_MEMORY && result != VK_ERROR_OUT_OF_HOST_MEMORY)
            break;
    }
    return result;
}

// Ignores null and unknown pointers, which the failure paths of createBuffer and createImage rely
// on when nothing was allocated.
void VulkanMemoryAllocator::free(MemoryAllocation* allocation) {
    const auto it = m_allocations.find(allocation);
    if (it == m_allocations.end())
        return;
    if (MemoryBlock* block = allocation->block) {
        if (allocation->mapCount > 0) {
            // Gives back the maps this allocation still holds. If the block counts 3 and the
            // allocation 2, the block stays mapped with 1 for its neighbours.
            block->mapCount -= std::min(block->mapCount, allocation->mapCount);
            if (block->mapCount == 0) {
                vkUnmapMemory(m_device, block->memory);
                block->mapping = nullptr;
            }
        }
        block->ranges.free(allocation->offset);
        // Keep one empty block per type for reuse; release the others.
        auto& blocks = m_blocksByType[block->memoryTypeIndex];
        if (block->ranges.isEmpty()) {
            // The block just emptied is part of this count, so a value above 1 means another empty
            // block is already kept in reserve.
            const auto emptyCount = std::count_if(blocks.begin(), blocks.end(),
                                                  [](const auto& b) { return b->ranges.isEmpty(); });
            if (emptyCount > 1) {
                vkFreeMemory(m_device, block->memory, nullptr);
                // Erasing destroys the block, so its memory handle has to be used before this.
                blocks.erase(std::find_if(blocks.begin(), blocks.end(),
                                          [block](const auto& b) { return b.get() == block; }));
            }
        }
    } else {
        if (allocation->mapCount > 0)
            vkUnmapMemory(m_device, allocation->memory);
        vkFreeMemory(m_device, allocation->memory, nullptr);
    }
    // Destroys the allocation object, so this must stay the last step.
    m_allocations.erase(it);
}

// Returns a pointer to the start of the allocation. Calls may be nested, and each successful one
// needs its own unmap.
VkResult VulkanMemoryAllocator::map(MemoryAllocation* allocation, void** data) {
    *data = nullptr;
    if (!m_allocations.count(allocation))
        return VK_ERROR_MEMORY_MAP_FAILED;
    if (!(allocation->propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT))
        return VK_ERROR_MEMORY_MAP_FAILED;
    if (MemoryBlock* block = allocation->block) {
        // The whole block is mapped on first use and shared from then on, since a second
        // vkMapMemory on the same memory is not allowed.
        if (block->mapCount == 0) {
            const VkResult result =
                vkMapMemory(m_device, block->memory, 0, VK_WHOLE_SIZE, 0, &block->mapping);
            if (result != VK_SUCCESS)
                return result;
        }
        // Both counts rise together: the block's tells when to unmap the memory, the allocation's
        // tells how much of that is its own share.
        ++block->mapCount;
        ++allocation->mapCount;
        *data = static_cast<char*>(block->mapping) + allocation->offset;
        return VK_SUCCESS;
    }
    // Dedicated memory starts at offset 0, so repeated maps return the same base address.
    if (allocation->mapCount == 0) {
        const VkResult result =
            vkMapMemory(m_device, allocation->memory, 0, VK_WHOLE_SIZE, 0, &allocation->dedicatedMapping);
        if (result != VK_SUCCESS)
            return result;
    }
    ++allocation->mapCount;
    *data = allocation->dedicatedMapping;
    return VK_SUCCESS;
}

// Surplus calls are ignored, so an allocation cannot use up the map counts of its neighbours.
void VulkanMemoryAllocator::unmap(MemoryAllocation* allocation) {
    if (!m_allocations.count(allocation) || allocation->mapCount == 0)
        return;
    --allocation->mapCount;
    if (MemoryBlock* block = allocation->block) {
        // Other allocations may still hold pointers into the block, so it is unmapped only when
        // the last map is returned.
        if (--block->mapCount == 0) {
            vkUnmapMemory(m_device, block->memory);
            block->mapping = nullptr;
        }
    } else if (allocation->mapCount == 0) {
        vkUnmapMemory(m_device, allocation->memory);
        allocation->dedicatedMapping = nullptr;
    }
}

// Shared path of flush and invalidate; offset and size are relative to the allocation, not to the
// block.
VkResult VulkanMemoryAllocator::syncRange(MemoryAllocation* allocation, uint64_t offset, uint64_t size,
                                          bool flush) {
    if (!m_allocations.count(allocation))
        return VK_ERROR_UNKNOWN;
    // Coherent memory needs no manual sync and memory that is not host-visible cannot be mapped,
    // so both count as success.
    if (!(allocation->propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) ||
        (allocation->propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT))
        return VK_SUCCESS;
    if (offset >= allocation->size)
        return VK_SUCCESS;
    // Also resolves VK_WHOLE_SIZE: offset 30 in a 100-byte allocation gives 70. Without the clamp,
    // offset + size could overflow in atomAlignedRange.
    size = std::min(size, allocation->size - offset);
    const uint64_t memorySize = allocation->block ? allocation->block->ranges.size() : allocation->size;
    // Rounding stays inside the allocation's own padded range. With atom 64, syncing all 100 bytes
    // of an allocation at block offset 128 covers 128 to 256, just what allocateFromBlocks
    // reserved.
    const auto [begin, length] =
        atomAlignedRange(allocation->offset + offset, size, m_nonCoherentAtomSize, memorySize);
    VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
    range.memory = allocation->memory;
    range.offset = begin;
    range.size = length;
    return flush ? vkFlushMappedMemoryRanges(m_device, 1, &range)
                 : vkInvalidateMappedMemoryRanges(m_device, 1, &range);
}

// Makes CPU writes visible to the device. Vulkan expects the memory to be mapped during the call,
// so flush before unmap.
VkResult VulkanMemoryAllocator::flush(MemoryAllocation* allocation, uint64_t offset, uint64_t size) {
    return syncRange(allocation, offset, size, true);
}

// Makes device writes visible to the CPU; call it while mapped and before reading.
VkResult VulkanMemoryAllocator::invalidate(MemoryAllocation* allocation, uint64_t offset, uint64_t size) {
    return syncRange(allocation, offset, size, false);
}

// Creates, allocates and binds in one step. Either both outputs are set or, on failure, both are
// null and nothing is left allocated.
VkResult VulkanMemoryAllocator::createBuffer(const VkBufferCreateInfo& info, MemoryUsage usage,
                                             bool dedicated, VkBuffer* buffer,
                                             MemoryAllocation** allocation) {
    *buffer = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult result = vkCreateBuffer(m_device, &info, nullptr, buffer);
    if (result != VK_SUCCESS)
        return result;

    VkMemoryDedicatedRequirements dedicatedRequirements{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS};
    // The dedicated struct is chained in, so a single query also tells whether the driver wants
    // this buffer to have its own memory.
    VkMemoryRequirements2 requirements{VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2, &dedicatedRequirements};
    VkBufferMemoryRequirementsInfo2 requirementsInfo{VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2};
    requirementsInfo.buffer = *buffer;
    vkGetBufferMemoryRequirements2(m_device, &requirementsInfo, &requirements);
    const bool alone = dedicated || dedicatedRequirements.prefersDedicatedAllocation ||
                       dedicatedRequirements.requiresDedicatedAllocation;

    // Buffers count as linear resources for the granularity rule.
    result =
        allocate(requirements.memoryRequirements, usage, true, alone, *buffer, VK_NULL_HANDLE, allocation);
    if (result == VK_SUCCESS)
        result = vkBindBufferMemory(m_device, *buffer, (*allocation)->memory, (*allocation)->offset);
    if (result != VK_SUCCESS) {
        // Allocation may have failed before there was anything to free; the pointer is then null
        // and free ignores it.
        free(*allocation);
        vkDestroyBuffer(m_device, *buffer, nullptr);
        *buffer = VK_NULL_HANDLE;
        *allocation = nullptr;
    }
    return result;
}

// Same sequence and same all-or-nothing result as createBuffer, with the image tied to the memory
// when it gets its own.
VkResult VulkanMemoryAllocator::createImage(const VkImageCreateInfo& info, MemoryUsage usage, bool dedicated,
                                            VkImage* image, MemoryAllocation** allocation) {
    *image = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult result = vkCreateImage(m_device, &info, nullptr, image);
    if (result != VK_SUCCESS)
        return result;

    VkMemoryDedicatedRequirements dedicatedRequirements{VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS};
    VkMemoryRequirements2 requirements{VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2, &dedicatedRequirements};
    VkImageMemoryRequirementsInfo2 requirementsInfo{VK_STRUCTURE_TYPE_IMAGE_MEMORY_REQUIREMENTS_INFO_2};
    requirementsInfo.image = *image;
    vkGetImageMemoryRequirements2(m_device, &requirementsInfo, &requirements);
    const bool alone = dedicated || dedicatedRequirements.prefersDedicatedAllocation ||
                       dedicatedRequirements.requiresDedicatedAllocation;
    // Only explicitly linear tiling counts as linear; any other tiling is handled as optimal.
    const bool linear = info.tiling == VK_IMAGE_TILING_LINEAR;

    result =
        allocate(requirements.memoryRequirements, usage, linear, alone, VK_NULL_HANDLE, *image, allocation);
    if (result == VK_SUCCESS)
        result = vkBindImageMemory(m_device, *image, (*allocation)->memory, (*allocation)->offset);
    if (result != VK_SUCCESS) {
        free(*allocation);
        vkDestroyImage(m_device, *image, nullptr);
        *image = VK_NULL_HANDLE;
        *allocation = nullptr;
    }
    return result;
}

// Destroys the buffer before the memory it is bound to. Either argument may be null, and the
// allocation pointer must not be used afterwards.
void VulkanMemoryAllocator::destroyBuffer(VkBuffer buffer, MemoryAllocation* allocation) {
    if (buffer != VK_NULL_HANDLE)
        vkDestroyBuffer(m_device, buffer, nullptr);
    free(allocation);
}

// Follows the same order and null rules as destroyBuffer.
void VulkanMemoryAllocator::destroyImage(VkImage image, MemoryAllocation* allocation) {
    if (image != VK_NULL_HANDLE)
        vkDestroyImage(m_device, image, nullptr);
    free(allocation);
}

} // namespace TarnGpu
