/*
 * Runs the GPU layer's instance and device creation against a real Vulkan driver, with several
 * expectations tied to lavapipe, the software adapter. A test typically makes an instance through
 * the api, checks the returned wrapper, then looks up the backend object in the resource manager
 * or counts captured log lines to see what happened underneath. The log capture is shared by the
 * whole process, so exact line counts hold only if it was emptied beforehand. The fixture does
 * that around its tests, while the callback test at the end has no fixture and does its own
 * clearing.
 */
#include "TarnGpu/instance.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "TarnGpu/vulkan/vulkan_instance.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"
#include "gpu_test_support.h"
#include "xcb_window.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {

// The instances, devices and surfaces are locals of the test bodies, so they are gone before
// TearDown runs and validation messages raised by their destruction fail the test too.
class InstanceTest : public ::testing::Test {
protected:
    // count() looks at everything since the last take(), so leftovers from an earlier test would
    // upset the expectations of exactly one line.
    void SetUp() override { LogCapture::instance().take(); }
    void TearDown() override {
        gpu_test::expectNoValidationMessages();
        LogCapture::instance().take();
    }
    // googletest builds a new fixture object for each test, so no test inherits another's api. As
    // a member it also outlives the wrappers that the test bodies hold.
    VulkanGraphicsApi api;
};

} // namespace

TEST_F(InstanceTest, UnavailableExtensionIsSkippedWithAWarning) {
    auto options = gpu_test::testInstanceOptions();
    options.extensions.push_back("VK_TARN_not_an_extension");
    Instance instance = api.createInstance(options);
    ASSERT_TRUE(instance.isValid());
    EXPECT_EQ(LogCapture::instance().count(
                  spdlog::level::warn, "Unable to find user requested extensions VK_TARN_not_an_extension"),
              1u);
    const VulkanInstance* backend = api.vulkanResourceManager()->getInstance(instance);
    ASSERT_NE(backend, nullptr);
    // Dropping the unknown name must not cost the instance its other extensions.
    EXPECT_TRUE(backend->hasEnabledExtension("VK_KHR_surface"));
    EXPECT_TRUE(backend->hasEnabledExtension("VK_KHR_xcb_surface"));
    EXPECT_FALSE(backend->hasEnabledExtension("VK_TARN_not_an_extension"));
    EXPECT_NE(backend->messenger, VK_NULL_HANDLE) << "debug utils were enabled, so the messenger must exist";
}

TEST_F(InstanceTest, WithoutTheDebugUtilsExtensionThereIsNoMessenger) {
    // The validation layer offers the messenger's entry point either way;
    // calling it without the extension enabled is not allowed.
    Instance instance = api.createInstance({.applicationName = "TarnGpu tests"});
    // Only the application name is given, so the remaining options keep their defaults and debug
    // utils is not requested.
    ASSERT_TRUE(instance.isValid());
    const VulkanInstance* backend = api.vulkanResourceManager()->getInstance(instance);
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->hasEnabledExtension("VK_EXT_debug_utils"));
    EXPECT_EQ(backend->messenger, VK_NULL_HANDLE);
}

TEST_F(InstanceTest, AdaptersAreEnumeratedOnceWithTheirInformation) {
    Instance instance = api.createInstance(gpu_test::testInstanceOptions());
    const auto first = instance.adapters();
    ASSERT_FALSE(first.empty());
    const auto second = instance.adapters();
    ASSERT_EQ(first.size(), second.size());
    // Equal handles show that the second call hands out the adapters already known instead of
    // registering the same hardware again. The size check above keeps the index valid for both
    // lists.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].handle(), second[i].handle());

    const Adapter& adapter = first.front();
    EXPECT_EQ(adapter.properties().deviceType, AdapterDeviceType::Cpu) << "tests run on lavapipe";
    EXPECT_TRUE(adapter.features().multiView);
    EXPECT_FALSE(adapter.queueTypes().empty());
    EXPECT_TRUE(adapter.queueTypes()[0].flags.testFlag(QueueFlagBits::GraphicsBit));
    bool hasSwapchain = false;
    for (const auto& extension : adapter.extensions())
        hasSwapchain = hasSwapchain || extension.name == "VK_KHR_swapchain";
    EXPECT_TRUE(hasSwapchain);
}

TEST_F(InstanceTest, DeviceWithoutQueueRequestsHasOneQueueOfTypeZero) {
    Instance instance = api.createInstance(gpu_test::testInstanceOptions());
    // No device options are passed, so this covers the default of a single queue from family 0.
    Device device = instance.createDevice(instance.adapters().front());
    ASSERT_TRUE(device.isValid());
    ASSERT_EQ(device.queues().size(), 1u);
    EXPECT_EQ(device.queues()[0].queueTypeIndex(), 0u);
    EXPECT_TRUE(device.queues()[0].isValid());
    const VulkanDevice* backend = api.vulkanResourceManager()->getDevice(device);
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(backend->allocator, nullptr);
    EXPECT_NE(backend->externalAllocator, nullptr) << "lavapipe offers file-descriptor external memory";
    EXPECT_NE(backend->vkSetDebugUtilsObjectNameEXT, nullptr);
    EXPECT_NE(backend->vkCmdPipelineBarrier2, nullptr) << "lavapipe supports synchronization2";
    // Extensions lavapipe lacks are skipped with the warning, not fatal.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                           "Unable to find default requested device extension "
                                           "VK_KHR_external_fence_fd"),
              1u);
}

TEST_F(InstanceTest, DefaultAdapterPreferenceFallsBackToVirtualCpuAndOther) {
    // Comparing vectors checks the order as well as the content: hardware GPUs must come before
    // the virtual, CPU and other kinds. An explicit type, as below, yields a list of just itself.
    EXPECT_EQ(Instance::adapterPreference(AdapterDeviceType::Default),
              (std::vector<AdapterDeviceType>{AdapterDeviceType::DiscreteGpu,
                                              AdapterDeviceType::IntegratedGpu, AdapterDeviceType::VirtualGpu,
                                              AdapterDeviceType::Cpu, AdapterDeviceType::Other}));
    EXPECT_EQ(Instance::adapterPreference(AdapterDeviceType::IntegratedGpu),
              std::vector<AdapterDeviceType>{AdapterDeviceType::IntegratedGpu});
}

TEST_F(InstanceTest, DefaultDeviceOnACpuOnlyMachineUsesTheSoftwareAdapter) {
    gpu_test::XcbWindow window(64, 64);
    // GTEST_SKIP returns from the test body, so without a display no instance or surface is
    // created.
    if (!window.isValid())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    Instance instance = api.createInstance(gpu_test::testInstanceOptions());
    Surface surface = instance.createSurface({window.connection(), window.window()});
    ASSERT_TRUE(surface.isValid());

    // No type is named here, so the search may go past the discrete and integrated kinds. With
    // only lavapipe present it ends at the Cpu adapter and leaves one warning about it.
    AdapterAndDevice result = instance.createDefaultDevice(surface);
    ASSERT_TRUE(result.device.isValid());
    EXPECT_EQ(result.adapter.properties().deviceType, AdapterDeviceType::Cpu);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "No discrete or integrated GPU found"), 1u);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::info, "Queue family 0 supports presentation: true"),
              1u);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::info, "Supports multiview: true"), 1u);
    // A snapshot rather than take(), because the check for critical lines further down still needs
    // the captured lines.
    const auto lines = LogCapture::instance().snapshot();
    // Compares the whole line, where count() accepts any line containing the text; a line for a
    // mode whose name merely begins with Fifo must not be counted.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.text == "  - Fifo"; }),
        1);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::critical, ""), 0u);
    // Lets go of the device first and the surface second, while the instance and the window's
    // connection are still alive.
    result.device = {};
    surface = {};
}

TEST_F(InstanceTest, DefaultDeviceFailsWithoutAMatchingTypeOrPresentation) {
    Instance instance = api.createInstance(gpu_test::testInstanceOptions());
    // An explicit type is taken alone: no fallback.
    AdapterAndDevice none = instance.createDefaultDevice({}, AdapterDeviceType::DiscreteGpu);
    // Failure is reported through empty wrappers and a critical log line, not through an
    // exception.
    EXPECT_FALSE(none.device.isValid());
    EXPECT_FALSE(none.adapter.isValid());
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::critical,
                                           "Unable to find a suitable Adapter. Aborting..."),
              1u);

    // Without a surface queue family 0 cannot present.
    AdapterAndDevice noPresent = instance.createDefaultDevice({}, AdapterDeviceType::Cpu);
    // This time an adapter of the requested type exists, so the search succeeds and it is the
    // queue family check that stops device creation.
    EXPECT_FALSE(noPresent.device.isValid());
    EXPECT_EQ(
        LogCapture::instance().count(spdlog::level::critical,
                                     "Selected adapter queue family 0 does not meet requirements. Aborting."),
        1u);
}

TEST_F(InstanceTest, AdoptedInstanceAndSurfaceAreNotDestroyed) {
    VkApplicationInfo appInfo{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    appInfo.apiVersion = VK_API_VERSION_1_2;
    const char* extensions[] = {"VK_KHR_surface", "VK_KHR_xcb_surface"};
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &appInfo;
    info.enabledExtensionCount = 2;
    info.ppEnabledExtensionNames = extensions;
    VkInstance raw = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateInstance(&info, nullptr, &raw), VK_SUCCESS);

    // Declared outside the block so that the handle value can still be looked up after the
    // adopting wrapper is gone.
    Handle<Instance_t> handle;
    {
        Instance adopted = api.adoptInstance(raw);
        ASSERT_TRUE(adopted.isValid());
        handle = adopted.handle();
        EXPECT_FALSE(adopted.adapters().empty());
    }
    EXPECT_EQ(api.vulkanResourceManager()->getInstance(handle), nullptr) << "the slot is freed";
    uint32_t count = 0;
    EXPECT_EQ(vkEnumeratePhysicalDevices(raw, &count, nullptr), VK_SUCCESS) << "the instance itself lives on";
    EXPECT_GT(count, 0u);
    // Adoption leaves ownership with the caller, so the test destroys the raw instance itself.
    vkDestroyInstance(raw, nullptr);
}

TEST_F(InstanceTest, OwnedInstanceCreationFailureThrows) {
    InstanceOptions options = gpu_test::testInstanceOptions();
    // Unlike an unavailable extension, which is skipped with a warning, a missing layer makes
    // creation throw.
    options.layers = {"VK_LAYER_TARN_missing"};
    try {
        api.createInstance(options);
        FAIL() << "an instance with a missing layer cannot be created";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to create Vulkan instance: LAYER NOT PRESENT");
    }
}

TEST(VulkanDebugCallback, LogsByLevel) {
    LogCapture::instance().take();
    VkDebugUtilsMessengerCallbackDataEXT data{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT};
    // The swapchain's extent is clamped to the surface now, so a message
    // about it is an error like any other.
    data.pMessageIdName = "VUID-VkSwapchainCreateInfoKHR-imageExtent-01274";
    data.pMessage = "extent outside the surface";
    // Returning VK_FALSE tells Vulkan not to abort the call that triggered the message.
    EXPECT_EQ(vulkanDebugCallback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
                                  VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, &data, nullptr),
              VK_FALSE);
    EXPECT_EQ(
        LogCapture::instance().count(spdlog::level::err, "validation layer: extent outside the surface"), 1u);
    // Empties the capture so that the first pass of the loop below finds only its own line.
    LogCapture::instance().take();

    data.pMessageIdName = "some-id";
    const struct {
        VkDebugUtilsMessageSeverityFlagBitsEXT severity;
        spdlog::level::level_enum level;
    } cases[] = {{VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, spdlog::level::info},
                 {VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, spdlog::level::warn},
                 {VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, spdlog::level::err}};
    for (const auto& c : cases) {
        data.pMessage = "something happened";
        EXPECT_EQ(
            vulkanDebugCallback(c.severity, VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT, &data, nullptr),
            VK_FALSE);
        // Taking the lines in each pass keeps the expected size at one for every severity.
        const auto lines = LogCapture::instance().take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].text, "validation layer: something happened");
    }
    vulkanDebugCallback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT,
                        VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT, &data, nullptr);
    EXPECT_TRUE(LogCapture::instance().take().empty()) << "verbose messages are not logged";
    // take() leaves the separately kept validation lines in place, and the next fixture test to
    // check them would fail on these.
    LogCapture::instance().takeValidation(); // the lines above were made up
}
