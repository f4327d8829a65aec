#pragma once

// Vulkan test fixture on whatever driver the loader offers (lavapipe here).
// It enables the Khronos validation layer, collects every message the layer
// sends, and fails the test in TearDown when any arrived. Tests that create
// their own instance can still hand `recordValidationMessage` to their own
// messenger, or rely on the CTest output check that duoscope_add_test(VULKAN)
// sets up for any printed validation message.

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// Process-wide collector of validation messages.
class ValidationLog {
public:
    static ValidationLog& instance();
    void record(std::string message);
    std::vector<std::string> take();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};


VkDebugUtilsMessengerCreateInfoEXT validationMessengerInfo();

class VulkanTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Messages collected so far; taking them means the test expected them.
    std::vector<std::string> takeValidationMessages() { return ValidationLog::instance().take(); }

    // A one-off command buffer on `queue`, submitted and waited for.
    template <typename Record>
    void submitOnce(Record record);

    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;

private:
    VkCommandBuffer beginOnce();
    void endAndSubmit(VkCommandBuffer commandBuffer);
};

template <typename Record>
void VulkanTest::submitOnce(Record record)
{
    VkCommandBuffer commandBuffer = beginOnce();
    record(commandBuffer);
    endAndSubmit(commandBuffer);
}

} // namespace testing_support
