/*
 * Checks how the library's enums, sampler and multisample options and feature flags translate to
 * and from their Vulkan counterparts. The tests call plain conversion functions without a device
 * and compare with values written out beside each call. Where a conversion meets something it
 * cannot express, the warning is counted through the shared LogCapture, which those tests empty
 * first so that earlier messages do not count.
 */
#include "TarnGpu/graphics_pipeline_options.h"
#include "TarnGpu/sampler_options.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_features.h"
#include "gpu_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace TarnGpu;
using gpu_test::LogCapture;

// Vulkan has no cube image type: a cube is a 2D image whose faces are array layers, and the image
// view makes it a cube.
TEST(VulkanEnums, TextureTypesMapToImageTypesWithCubeAs2D) {
    EXPECT_EQ(textureTypeToVkImageType(TextureType::TextureType1D), VK_IMAGE_TYPE_1D);
    EXPECT_EQ(textureTypeToVkImageType(TextureType::TextureType2D), VK_IMAGE_TYPE_2D);
    EXPECT_EQ(textureTypeToVkImageType(TextureType::TextureType3D), VK_IMAGE_TYPE_3D);
    EXPECT_EQ(textureTypeToVkImageType(TextureType::TextureTypeCube), VK_IMAGE_TYPE_2D);
}

TEST(VulkanEnums, AdapterTypesAndTheUnknownOne) {
    LogCapture::instance().take();
    EXPECT_EQ(vkPhysicalDeviceTypeToAdapterDeviceType(VK_PHYSICAL_DEVICE_TYPE_CPU), AdapterDeviceType::Cpu);
    EXPECT_EQ(vkPhysicalDeviceTypeToAdapterDeviceType(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU),
              AdapterDeviceType::DiscreteGpu);
    // Counted before the unknown value goes in, so the one warning found below belongs to that
    // call and not to the two known types.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "Unknown adapter type"), 0u);
    EXPECT_EQ(vkPhysicalDeviceTypeToAdapterDeviceType(static_cast<VkPhysicalDeviceType>(17)),
              AdapterDeviceType::MaxEnum);
    EXPECT_EQ(uint32_t(AdapterDeviceType::MaxEnum), 2147483647u);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "Unknown adapter type"), 1u);
}

TEST(VulkanEnums, HighAccessAndStageBitsAreDroppedWithAWarning) {
    LogCapture::instance().take();
    const AccessFlags low = AccessFlagBit::ShaderReadBit | AccessFlagBit::TransferWriteBit;
    EXPECT_EQ(accessFlagsToVkAccessFlagBits(low), VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "AccessFlags are not supported"), 0u);

    // VkAccessFlags has 32 bits and the storage write bit of synchronization2 lies above them. The
    // result must equal the one for `low`: the bits that fit survive.
    const AccessFlags high = low | AccessFlagBit::ShaderStorageWriteBit;
    EXPECT_EQ(accessFlagsToVkAccessFlagBits(high), VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT);
    EXPECT_EQ(
        LogCapture::instance().count(
            spdlog::level::warn,
            "The requested AccessFlags are not supported without the VK_KHR_Synchronization2 extension."),
        1u);

    // CopyBit also lies above the 32 bits of VkPipelineStageFlags, so TransferBit alone remains.
    const PipelineStageFlags stages = PipelineStageFlagBit::TransferBit | PipelineStageFlagBit::CopyBit;
    EXPECT_EQ(pipelineStageFlagsToVkPipelineStageFlagBits(stages), VK_PIPELINE_STAGE_TRANSFER_BIT);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                           "The requested PipelineStageFlags are not supported without the "
                                           "VK_KHR_Synchronization2 extension."),
              1u);
}

TEST(VulkanEnums, PresentResultsAndResultTexts) {
    // A suboptimal swapchain counts as success because the image was still presented; an
    // out-of-date one did not take it.
    const struct {
        VkResult result;
        PresentResult expected;
    } cases[] = {
        {VK_SUCCESS, PresentResult::Success},
        {VK_SUBOPTIMAL_KHR, PresentResult::Success},
        {VK_ERROR_OUT_OF_DATE_KHR, PresentResult::OutOfDate},
        {VK_ERROR_SURFACE_LOST_KHR, PresentResult::SurfaceLost},
        {VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT, PresentResult::SurfaceLost},
        {VK_ERROR_DEVICE_LOST, PresentResult::DeviceLost},
        {VK_ERROR_OUT_OF_HOST_MEMORY, PresentResult::OutOfMemory},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, PresentResult::OutOfMemory},
        // Anything the layer does not name is an error, never success.
        {VK_ERROR_VALIDATION_FAILED_EXT, PresentResult::Error},
        {VK_ERROR_UNKNOWN, PresentResult::Error},
        {VK_NOT_READY, PresentResult::Error},
        {VK_TIMEOUT, PresentResult::Error},
        {VkResult(-123456), PresentResult::Error},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vkResultToPresentResult(c.result), c.expected) << c.result;
    EXPECT_EQ(uint32_t(PresentResult::OutOfDate), 2u);
    EXPECT_EQ(uint32_t(PresentResult::Success), 4u);

    // resultText takes the bare number of a VkResult; -4 shows the fallback for a code without a
    // text of its own.
    EXPECT_EQ(resultText(0), "SUCCESS");
    EXPECT_EQ(resultText(-3), "INITIALIZATION FAILED");
    EXPECT_EQ(resultText(-7), "EXTENSION NOT PRESENT");
    EXPECT_EQ(resultText(-9), "INCOMPATIBLE DRIVER");
    EXPECT_EQ(resultText(-4), "UNKNOWN RESULT");
}

TEST(VulkanEnums, UnclampedSamplerLodBecomesVulkansNoClampValue) {
    // The unclamped marker is 2^31, which a float holds exactly, so it can be compared with ==. It
    // becomes 1000, the value of VK_LOD_CLAMP_NONE, while an ordinary limit such as 4 passes
    // through.
    EXPECT_EQ(kUnclampedLod, 2147483648.0f);
    EXPECT_EQ(samplerMaxLod(kUnclampedLod), 1000.0f);
    EXPECT_EQ(samplerMaxLod(4.0f), 4.0f);
    EXPECT_EQ(SamplerOptions{}.lodMaxClamp, kUnclampedLod);
}

TEST(VulkanFeatures, EveryCoreFeatureTravelsBothWays) {
    // VkPhysicalDeviceFeatures is nothing but VkBool32 fields: switch each on
    // alone and it must come back from a round trip, and alone.
    constexpr size_t kCount = sizeof(VkPhysicalDeviceFeatures) / sizeof(VkBool32);
    for (size_t i = 0; i < kCount; ++i) {
        VkPhysicalDeviceFeatures vk{};
        reinterpret_cast<VkBool32*>(&vk)[i] = VK_TRUE;
        // Fresh in each round, so a feature read earlier cannot stand in for one that is not
        // mapped.
        AdapterFeatures features;
        readCoreFeatures(vk, features);
        const VkPhysicalDeviceFeatures back = toVkCoreFeatures(features);
        // Comparing the whole struct catches a lost field as well as one that comes back in
        // another field's place.
        EXPECT_EQ(std::memcmp(&vk, &back, sizeof(vk)), 0) << "feature field " << i << " is not mapped";
    }
}

// One mask word covers 32 samples, so 64 samples take two words with all bits set.
TEST(GraphicsPipelineOptions, TheDefaultSampleMaskCoversSixtyFourSamples) {
    const MultisampleOptions options;
    EXPECT_EQ(options.sampleMasks, (std::vector<uint32_t>{0xffffffffu, 0xffffffffu}));
}
