/*
 * Gives a test a validated Vulkan instance, a device with one graphics queue and a command pool,
 * and turns validation messages into test failures. Messages reach onValidationMessage, which
 * filters them into the process-wide log. SetUp empties that log before creating anything, and
 * TearDown destroys the objects first and drains the log last. A test body that takes the messages
 * itself thereby hides them from TearDown. beginOnce and endAndSubmit bracket the recording of a
 * one-off command buffer.
 */
#include "support/vulkan_validation.h"

#include <cstring>

namespace testing_support {

ValidationLog& ValidationLog::instance()
{
    // Built on first use, so a callback that arrives early still finds the log; the language makes
    // this initialisation thread-safe.
    static ValidationLog log;
    return log;
}

void ValidationLog::record(std::string message)
{
    // Vulkan runs the callback on the thread whose call triggered it, so a message may arrive
    // while another thread records or takes.
    std::lock_guard lock(m_mutex);
    m_messages.push_back(std::move(message));
}

std::vector<std::string> ValidationLog::take()
{
    std::lock_guard lock(m_mutex);
    // Swapping in an empty vector under the lock hands a message to one caller, with none lost
    // between reading and clearing.
    return std::exchange(m_messages, {});
}

namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT types,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*)
{
    // The loader reports its own notes (such as layers enabled from the
    // environment) as general warnings; only the layer's findings and real
    // errors count.
    const bool validation = (types & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT) &&
                            severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
    // Severity bits grow with gravity, so >= works as "at least". A general warning is dropped
    // here, while a general error is kept.
    if (validation || severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
        ValidationLog::instance().record(data && data->pMessage ? data->pMessage : "(no text)");
    // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would ask the layer
    // to abort it.
    return VK_FALSE;
}

bool hasLayer(const char* name)
{
    // The first call asks for the number of layers, the second fills the vector sized from it.
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    for (const auto& layer : layers)
        if (std::strcmp(layer.layerName, name) == 0)
            return true;
    return false;
}

} // namespace

// SetUp uses this description twice, chained to the instance and for the messenger itself, so both
// report to the same callback.
VkDebugUtilsMessengerCreateInfoEXT validationMessengerInfo()
{
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
    info.pfnUserCallback = onValidationMessage;
    return info;
}

void VulkanTest::SetUp()
{
    constexpr const char* kLayer = "VK_LAYER_KHRONOS_validation";
    // A failed fatal assertion leaves SetUp at once and skips the test body, but TearDown still
    // runs. The handles not yet created then stay null.
    ASSERT_TRUE(hasLayer(kLayer)) << "the Khronos validation layer is not installed (scripts/setup installs it)";
    // Drops what earlier code left in the shared log, so that this test is not blamed for it.
    ValidationLog::instance().take();

    VkApplicationInfo appInfo{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    appInfo.pApplicationName = "duoscope-tests";
    appInfo.apiVersion = VK_API_VERSION_1_2;
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    auto messengerInfo = validationMessengerInfo();
    VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    instanceInfo.pNext = &messengerInfo; // also covers instance creation and destruction
    instanceInfo.pApplicationInfo = &appInfo;
    instanceInfo.enabledLayerCount = 1;
    instanceInfo.ppEnabledLayerNames = &kLayer;
    instanceInfo.enabledExtensionCount = 1;
    instanceInfo.ppEnabledExtensionNames = extensions;
    ASSERT_EQ(vkCreateInstance(&instanceInfo, nullptr, &instance), VK_SUCCESS);

    // The function belongs to an extension, so its address is fetched from the instance that
    // enabled that extension.
    auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    ASSERT_NE(createMessenger, nullptr);
    ASSERT_EQ(createMessenger(instance, &messengerInfo, nullptr, &messenger), VK_SUCCESS);

    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    ASSERT_GT(count, 0u) << "no Vulkan device (scripts/setup installs lavapipe)";
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    // Takes the first device in the loader's order, without comparing them.
    physicalDevice = devices.front();

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, families.data());
    // The first family with graphics wins. Such a family also accepts transfer commands, so one
    // queue serves both.
    for (uint32_t i = 0; i < familyCount; ++i)
        if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
            queueFamily = i;
            break;
        }

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    // Multiview has to be requested to be usable on the device, and device creation fails on a
    // driver without it. This structure belongs to Vulkan 1.2, the version asked for in appInfo.
    VkPhysicalDeviceVulkan11Features features11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
    features11.multiview = VK_TRUE;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.pNext = &features11;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    ASSERT_EQ(vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device), VK_SUCCESS);
    vkGetDeviceQueue(device, queueFamily, 0, &queue);

    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.queueFamilyIndex = queueFamily;
    // Lets a command buffer from this pool be reset on its own instead of with the whole pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    ASSERT_EQ(vkCreateCommandPool(device, &poolInfo, nullptr, &commandPool), VK_SUCCESS);
}

void VulkanTest::TearDown()
{
    // Objects go in the reverse order of their creation, children before parents. The null checks
    // cover a SetUp that stopped halfway.
    if (device) {
        // The pool and device must not be destroyed while the queue still runs work from them.
        vkDeviceWaitIdle(device);
        if (commandPool)
            vkDestroyCommandPool(device, commandPool, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    // The messenger must go before its instance. The callback chained to the instance still
    // reports problems found during vkDestroyInstance.
    if (messenger) {
        auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        destroyMessenger(instance, messenger, nullptr);
    }
    if (instance)
        vkDestroyInstance(instance, nullptr);

    // Read after the instance is gone, so that messages about its destruction, such as leaked
    // objects, fail the test too.
    const auto messages = ValidationLog::instance().take();
    for (const auto& message : messages)
        ADD_FAILURE() << "validation: " << message;
}

VkCommandBuffer VulkanTest::beginOnce()
{
    VkCommandBufferAllocateInfo allocateInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocateInfo.commandPool = commandPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    vkAllocateCommandBuffers(device, &allocateInfo, &commandBuffer);
    VkCommandBufferBeginInfo beginInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // The buffer is submitted once and then freed by endAndSubmit, which this flag promises to the
    // driver.
    beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commandBuffer, &beginInfo);
    return commandBuffer;
}

void VulkanTest::endAndSubmit(VkCommandBuffer commandBuffer)
{
    vkEndCommandBuffer(commandBuffer);
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE);
    // No fence is passed, so waiting for the queue is what tells that the work is done. Freeing a
    // buffer that is still pending would break a Vulkan rule.
    vkQueueWaitIdle(queue);
    vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
}

} // namespace testing_support
