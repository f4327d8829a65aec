/*
 * Records transfer commands, runs them on the GPU and compares the words read back with expected
 * colours or fill values. The texture tests follow one path: make the textures writable, fill
 * them, switch each to a source layout before it is read, copy the result to a staging buffer, and
 * map that buffer once the submission is done. The fixture supplies the barriers, clears and copy
 * regions for this. The remaining tests deal with secondary command buffers and with who owns a
 * command buffer before and after finish.
 */
#include "TarnGpu/vulkan/vulkan_command_recorder.h"
#include "gpu_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace TarnGpu;

namespace {

constexpr uint32_t kRed = 0xFF0000FFu; // R8G8B8A8 read as a little-endian word
// In memory the bytes are 00 FF 00 FF, that is green and alpha at full. The top byte of the word
// is alpha, which is FF in all three constants.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

class CommandRecorderTest : public gpu_test::GpuTest {
protected:
    // The new image has no defined contents or layout, so a test has to transition it from
    // Undefined before the first write.
    Texture createTexture(uint32_t size, SampleCountFlagBits samples = SampleCountFlagBits::Samples1Bit) {
        TextureUsageFlags usage = TextureUsageFlagBits::TransferSrcBit | TextureUsageFlagBits::TransferDstBit;
        if (samples != SampleCountFlagBits::Samples1Bit)
            usage |= TextureUsageFlagBits::ColorAttachmentBit;
        return device.createTexture({.format = Format::R8G8B8A8_UNORM,
                                     .extent = {size, size, 1},
                                     .samples = samples,
                                     .usage = usage});
    }

    // Serves transfer work only: it waits for earlier transfer writes and holds back later
    // transfer reads and writes. Rendering or shader access before or after it would need other
    // stages and masks.
    static void transition(CommandRecorder& recorder, const Texture& texture, TextureLayout from,
                           TextureLayout to) {
        recorder.textureMemoryBarrier(
            {.srcStages = PipelineStageFlagBit::TransferBit,
             .srcMask = AccessFlagBit::TransferWriteBit,
             .dstStages = PipelineStageFlagBit::TransferBit,
             .dstMask = AccessFlagBit::TransferReadBit | AccessFlagBit::TransferWriteBit,
             .oldLayout = from,
             .newLayout = to,
             .texture = texture,
             .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
    }

    // Expects the texture in TransferDstOptimal, where the tests have moved it. Alpha is fixed at
    // 1 to match the FF byte of the expected colours.
    static void clear(CommandRecorder& recorder, const Texture& texture, float r, float g, float b) {
        recorder.clearColorTexture({.texture = texture,
                                    .clearValue = {{r, g, b, 1.0f}},
                                    .ranges = {{.aspectMask = TextureAspectFlagBits::ColorBit}}});
    }

    static BufferTextureCopyRegion wholeTexture(uint32_t size) { return {.textureExtent = {size, size, 1}}; }

    // Maps first and invalidates second, before the copy, since on memory that is not
    // host-coherent the CPU could otherwise see stale bytes. The buffer must hold at least four
    // bytes per requested word, and the GPU must be done with it.
    std::vector<uint32_t> read(Buffer& staging, uint32_t words) {
        std::vector<uint32_t> result(words);
        const void* mapped = staging.map();
        staging.invalidate();
        std::memcpy(result.data(), mapped, words * 4);
        staging.unmap();
        return result;
    }
};

} // namespace

// Expected outcome: a 4x4 image that is green except for its red bottom-right 2x2 corner, enlarged
// to 8x8. The buffers match these sizes, 4 * 4 * 4 = 64 bytes going up and 8 * 8 * 4 = 256 coming
// back.
TEST_F(CommandRecorderTest, UploadClearCopyAndBlitMoveThePixels) {
    Texture cleared = createTexture(4);
    Texture uploaded = createTexture(4);
    Texture scaled = createTexture(8);
    const std::vector<uint32_t> green(16, kGreen);
    Buffer upload = device.createBuffer(
        {.size = 64, .usage = BufferUsageFlagBits::TransferSrcBit, .memoryUsage = MemoryUsage::CpuToGpu},
        green.data());
    Buffer staging = device.createBuffer(
        {.size = 256, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});

    submitAndWait([&](CommandRecorder& recorder) {
        // Starting from Undefined lets the driver throw away old contents, which is fine because
        // each of the three images is then overwritten in full.
        for (const Texture* texture : {&cleared, &uploaded, &scaled})
            transition(recorder, *texture, TextureLayout::Undefined, TextureLayout::TransferDstOptimal);
        clear(recorder, cleared, 1, 0, 0);
        recorder.copyBufferToTexture(
            {.srcBuffer = upload, .dstTexture = uploaded, .regions = {wholeTexture(4)}});
        transition(recorder, cleared, TextureLayout::TransferDstOptimal, TextureLayout::TransferSrcOptimal);
        // The copy below writes over what the upload wrote: it must wait for it.
        transition(recorder, uploaded, TextureLayout::TransferDstOptimal, TextureLayout::TransferDstOptimal);
        // The red bottom-right quarter of `cleared` over the green `uploaded`.
        recorder.copyTextureToTexture(
            {.srcTexture = cleared,
             .dstTexture = uploaded,
             .regions = {{.srcOffset = {2, 2, 0}, .dstOffset = {2, 2, 0}, .extent = {2, 2, 1}}}});
        transition(recorder, uploaded, TextureLayout::TransferDstOptimal, TextureLayout::TransferSrcOptimal);
        // Doubling the size makes each source pixel a 2x2 block. Nearest filtering copies colours
        // without mixing them, so exact comparisons hold even next to the red corner.
        recorder.blitTexture({.srcTexture = uploaded,
                              .dstTexture = scaled,
                              .regions = {{.srcOffsets = {Offset3D{0, 0, 0}, Offset3D{4, 4, 1}},
                                           .dstOffsets = {Offset3D{0, 0, 0}, Offset3D{8, 8, 1}}}},
                              .scalingFilter = FilterMode::Nearest});
        transition(recorder, scaled, TextureLayout::TransferDstOptimal, TextureLayout::TransferSrcOptimal);
        recorder.copyTextureToBuffer(
            {.srcTexture = scaled, .dstBuffer = staging, .regions = {wholeTexture(8)}});
    });

    const auto pixels = read(staging, 64);
    // The index is y * 8 + x, and halving both coordinates gives the source pixel. (5, 5) comes
    // from (2, 2), the first red one, while (3, 3) comes from (1, 1), still green. The last check,
    // x 1 and y 6, comes from (0, 3) and shows that the red copy did not spread over the whole
    // bottom half.
    EXPECT_EQ(pixels[1 * 8 + 1], kGreen);
    EXPECT_EQ(pixels[3 * 8 + 3], kGreen);
    EXPECT_EQ(pixels[5 * 8 + 5], kRed);
    EXPECT_EQ(pixels[7 * 8 + 7], kRed);
    EXPECT_EQ(pixels[6 * 8 + 1], kGreen);
}

// The clear gives all four samples of a pixel the same blue, so their average is that very blue
// and can be compared exactly. Checking the first and the last pixel shows that the region reached
// both ends of the image.
TEST_F(CommandRecorderTest, ResolveAveragesSamplesIntoTheSingleSampledTarget) {
    Texture multisampled = createTexture(4, SampleCountFlagBits::Samples4Bit);
    Texture resolved = createTexture(4);
    Buffer staging = device.createBuffer(
        {.size = 64, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
    submitAndWait([&](CommandRecorder& recorder) {
        transition(recorder, multisampled, TextureLayout::Undefined, TextureLayout::TransferDstOptimal);
        transition(recorder, resolved, TextureLayout::Undefined, TextureLayout::TransferDstOptimal);
        clear(recorder, multisampled, 0, 0, 1);
        transition(recorder, multisampled, TextureLayout::TransferDstOptimal,
                   TextureLayout::TransferSrcOptimal);
        recorder.resolveTexture(
            {.srcTexture = multisampled, .dstTexture = resolved, .regions = {{.extent = {4, 4, 1}}}});
        transition(recorder, resolved, TextureLayout::TransferDstOptimal, TextureLayout::TransferSrcOptimal);
        recorder.copyTextureToBuffer(
            {.srcTexture = resolved, .dstBuffer = staging, .regions = {wholeTexture(4)}});
    });
    const auto pixels = read(staging, 16);
    EXPECT_EQ(pixels[0], kBlue);
    EXPECT_EQ(pixels[15], kBlue);
}

TEST_F(CommandRecorderTest, SecondaryCommandBuffersRunInsideThePrimary) {
    Buffer buffer = device.createBuffer(
        {.size = 16, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
    // The secondary buffer must be finished before the primary can execute it, and its owner stays
    // in scope until the submission has completed.
    auto secondary = device.createCommandRecorder({.level = CommandBufferLevel::Secondary});
    secondary.clearBuffer({.dstBuffer = buffer, .byteSize = 16, .clearValue = 0x5EC0DA27u});
    CommandBuffer secondaryCommands = secondary.finish();
    submitAndWait(
        [&](CommandRecorder& recorder) { recorder.executeSecondaryCommandBuffer(secondaryCommands); });
    // 16 bytes are four words; looking at the last one shows that the fill ran to the end of the
    // range.
    EXPECT_EQ(read(buffer, 4)[3], 0x5EC0DA27u);
}

TEST_F(CommandRecorderTest, ARecorderGivenUpBeforeFinishFreesItsCommandBuffer) {
    Handle<CommandBuffer_t> abandoned;
    {
        CommandRecorder recorder = device.createCommandRecorder();
        // Copies the bare handle out of the recorder's internal record. It owns nothing, so it can
        // outlive the recorder and be used to ask whether the slot was released.
        abandoned = manager()->getCommandRecorder(recorder)->commandBuffer;
        ASSERT_NE(manager()->getCommandBuffer(abandoned), nullptr);
    }
    EXPECT_EQ(manager()->getCommandBuffer(abandoned), nullptr);

    // After finish the buffer belongs to its CommandBuffer, recorder or not.
    CommandBuffer finished;
    {
        CommandRecorder recorder = device.createCommandRecorder();
        finished = recorder.finish();
    }
    EXPECT_NE(manager()->getCommandBuffer(finished), nullptr);
}
