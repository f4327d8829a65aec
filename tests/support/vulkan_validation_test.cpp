// The Vulkan fixture really sees validation errors: a buffer of size zero
// breaks a valid-usage rule, and two unordered writes to one buffer are a
// synchronisation hazard; the fixture must have recorded both. The fixture
// asks for nothing beyond the layer, so the hazard report shows that the
// VULKAN test mode's environment turns synchronisation validation on.
#include "support/vulkan_validation.h"

#include <algorithm>

using testing_support::VulkanTest;

namespace {

// Memory of the first type that suits `requirements`; null on failure.
VkDeviceMemory allocate(VkDevice device, const VkMemoryRequirements& requirements)
{
    uint32_t type = 0;
    while (!(requirements.memoryTypeBits & (1u << type)))
        ++type;
    VkMemoryAllocateInfo allocateInfo{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocateInfo.allocationSize = requirements.size;
    allocateInfo.memoryTypeIndex = type;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (vkAllocateMemory(device, &allocateInfo, nullptr, &memory) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return memory;
}

} // namespace

TEST_F(VulkanTest, RecordsAProvokedValidationError)
{
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = 0; // invalid on purpose
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(device, &info, nullptr, &buffer);
    if (buffer)
        vkDestroyBuffer(device, buffer, nullptr);

    // Taking the messages here is what keeps TearDown from failing this test.
    const auto messages = takeValidationMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("VkBufferCreateInfo-size") != std::string::npos; }));
}

TEST_F(VulkanTest, ACleanClearPassesWithoutMessages)
{
    VkImageCreateInfo imageInfo{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = VK_FORMAT_R8G8B8A8_UNORM;
    imageInfo.extent = {4, 4, 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    VkImage image = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateImage(device, &imageInfo, nullptr, &image), VK_SUCCESS);
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device, image, &requirements);
    VkDeviceMemory memory = allocate(device, requirements);
    ASSERT_NE(memory, VK_NULL_HANDLE);
    vkBindImageMemory(device, image, memory, 0);

    submitOnce([&](VkCommandBuffer cb) {
        VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.srcAccessMask = 0;
        barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = image;
        barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, 1, &barrier);
        VkClearColorValue colour{{1.0f, 0.0f, 0.0f, 1.0f}};
        VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(cb, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &range);
    });

    vkDestroyImage(device, image, nullptr);
    vkFreeMemory(device, memory, nullptr);
}

TEST_F(VulkanTest, ReportsAnUnorderedWriteAfterWrite)
{
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = 256;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateBuffer(device, &info, nullptr, &buffer), VK_SUCCESS);
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device, buffer, &requirements);
    VkDeviceMemory memory = allocate(device, requirements);
    ASSERT_NE(memory, VK_NULL_HANDLE);
    vkBindBufferMemory(device, buffer, memory, 0);

    // Two transfer writes with no barrier between them: harmless on a driver
    // that runs commands one after the other, a race on a real GPU.
    submitOnce([&](VkCommandBuffer cb) {
        vkCmdFillBuffer(cb, buffer, 0, VK_WHOLE_SIZE, 1u);
        vkCmdFillBuffer(cb, buffer, 0, VK_WHOLE_SIZE, 2u);
    });
    vkDestroyBuffer(device, buffer, nullptr);
    vkFreeMemory(device, memory, nullptr);

    const auto messages = takeValidationMessages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("SYNC-HAZARD-WRITE-AFTER-WRITE") != std::string::npos;
    })) << "synchronisation validation is not on";
}
