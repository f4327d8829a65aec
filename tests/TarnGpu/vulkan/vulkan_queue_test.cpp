/*
 * Records small command buffers, submits them and checks what comes back: words in mapped buffers,
 * fence states, timestamp results and captured log messages. The device, the queue and the handle
 * lookup through manager() come from the shared fixture, and vulkanDevice() opens backend state
 * that the public interface does not show. Control usually runs from recorder to finish(), to a
 * submit with a signal fence, to a wait. Results are read only after that wait, because until then
 * the GPU may still be writing them.
 */
#include "TarnGpu/vulkan/vulkan_queue.h"
#include "gpu_test_support.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {
class QueueTest : public gpu_test::GpuTest {};
} // namespace

TEST_F(QueueTest, SubmitSkipsHandlesThatNoLongerResolve) {
    Buffer target = device.createBuffer(
        {.size = 16, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
    GpuSemaphore gone = device.createGpuSemaphore();
    // The handle is copied out before the owner is emptied. The copy then names a semaphore that
    // no longer exists, which is a different case from a default-constructed handle.
    const Handle<GpuSemaphore_t> deleted = gone.handle();
    gone = {};
    Fence fence = device.createFence();

    auto recorder = device.createCommandRecorder();
    recorder.clearBuffer({.dstBuffer = target, .byteSize = 16, .clearValue = 0xABCDEF01u});
    CommandBuffer commands = recorder.finish();
    // Waiting on a semaphore nobody signals would hang; a deleted one must be
    // left out instead.
    const GpuResult result = queue.submit({.commandBuffers = {commands.handle(), Handle<CommandBuffer_t>{}},
                                           .waitSemaphores = {deleted},
                                           .signalSemaphores = {deleted},
                                           .signalFence = fence});
    // The empty command buffer handle and the deleted semaphore, listed for both waiting and
    // signalling, must be dropped one by one. The valid command buffer still has to run and the
    // fence still has to signal.
    EXPECT_EQ(result, GpuResult::Success);
    fence.wait();
    EXPECT_EQ(fence.status(), FenceStatus::Signalled);
    const auto* words = static_cast<const uint32_t*>(target.map());
    // Makes the GPU's writes visible to the host when the memory is not coherent, so it has to
    // come before the first read.
    target.invalidate();
    // 16 bytes are four words, so indices 0 and 3 are the first and last word of the cleared
    // range.
    EXPECT_EQ(words[0], 0xABCDEF01u);
    EXPECT_EQ(words[3], 0xABCDEF01u);
    target.unmap();
}

TEST_F(QueueTest, SemaphoresChainSubmissionsAndFencesReportTheirState) {
    Fence signalled = device.createFence({.createSignalled = true});
    EXPECT_EQ(signalled.status(), FenceStatus::Signalled)
        << "a fence made signalled reports 0 before any submission";
    // Pins the numeric value: vkGetFenceStatus answers VK_SUCCESS, which is 0, for a signalled
    // fence.
    EXPECT_EQ(uint32_t(signalled.status()), 0u);

    Buffer buffer = device.createBuffer(
        {.size = 8, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
    GpuSemaphore between = device.createGpuSemaphore();
    Fence done = device.createFence();

    auto first = device.createCommandRecorder();
    const uint32_t one = 1;
    first.updateBuffer({.dstBuffer = buffer, .data = &one, .byteSize = 4});
    CommandBuffer firstCommands = first.finish();
    auto second = device.createCommandRecorder();
    const uint32_t two = 2;
    // Writes bytes 4 to 7, next to the first submission's bytes 0 to 3. Neither update can hide
    // the other, so each word shows that its own submission ran.
    second.updateBuffer({.dstBuffer = buffer, .dstOffset = 4, .data = &two, .byteSize = 4});
    CommandBuffer secondCommands = second.finish();

    // The signalling submit has to go in first, because a binary semaphore may only be waited on
    // once its signal is already queued. This submit has no fence; the one on the second submit
    // covers both, since the second waits for the first.
    EXPECT_EQ(queue.submit({.commandBuffers = {firstCommands}, .signalSemaphores = {between}}),
              GpuResult::Success);
    EXPECT_EQ(
        queue.submit({.commandBuffers = {secondCommands}, .waitSemaphores = {between}, .signalFence = done}),
        GpuResult::Success);
    done.wait();
    EXPECT_EQ(done.status(), FenceStatus::Signalled);
    // A fence may only be reset when no pending submission uses it, hence after the wait.
    done.reset();
    EXPECT_EQ(done.status(), FenceStatus::Unsignalled);

    const auto* words = static_cast<const uint32_t*>(buffer.map());
    buffer.invalidate();
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    buffer.unmap();
}

TEST_F(QueueTest, BarriersThroughTheCoreEntryPointDropHighBits) {
    // Force the core barrier path, as on a device without synchronization2.
    vulkanDevice()->vkCmdPipelineBarrier2 = nullptr;
    Buffer buffer = device.createBuffer(
        {.size = 16, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
    submitAndWait([&](CommandRecorder& recorder) {
        recorder.clearBuffer({.dstBuffer = buffer, .byteSize = 16, .clearValue = 7});
        // HostReadBit fits the 32-bit access mask of vkCmdPipelineBarrier, but the sampled-read
        // flag is bit 32 of the 64-bit synchronization2 mask and has no place there. Only the
        // destination mask holds such a bit, so one warning is expected.
        recorder.memoryBarrier({.memoryBarriers = {{.srcStages = PipelineStageFlagBit::TransferBit,
                                                    .srcMask = AccessFlagBit::TransferWriteBit,
                                                    .dstStages = PipelineStageFlagBit::HostBit,
                                                    .dstMask = AccessFlagBit::HostReadBit |
                                                               AccessFlagBit::ShaderSampledReadBit}}});
    });
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                           "The requested AccessFlags are not supported without the "
                                           "VK_KHR_Synchronization2 extension."),
              1u);
    LogCapture::instance().take();
}

TEST_F(QueueTest, TimestampsOverwriteTheLastQueryPastTheCountAndComeBackInOrder) {
    TimestampQueryRecorder first;
    TimestampQueryRecorder second;
    Buffer buffer = device.createBuffer(
        {.size = 1 << 20, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuOnly});
    auto recorder = device.createCommandRecorder();
    // Both recorders take neighbouring ranges from the same pool: three queries occupy 0 to 2, so
    // the next two occupy 3 and 4.
    first = recorder.beginTimestampRecording(3);
    second = recorder.beginTimestampRecording(2);
    ASSERT_TRUE(first.isValid());
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(manager()->getTimestampQueryRecorder(first)->firstQuery, 0u);
    EXPECT_EQ(manager()->getTimestampQueryRecorder(second)->firstQuery, 3u);

    // Vulkan requires a query to be reset before it is written, so the resets are recorded ahead
    // of the first timestamp.
    first.reset();
    second.reset();
    first.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit);
    recorder.clearBuffer({.dstBuffer = buffer, .clearValue = 1});
    first.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    // The second fill overwrites the first: it must wait for it.
    recorder.bufferMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                  .srcMask = AccessFlagBit::TransferWriteBit,
                                  .dstStages = PipelineStageFlagBit::TransferBit,
                                  .dstMask = AccessFlagBit::TransferWriteBit,
                                  .buffer = buffer});
    recorder.clearBuffer({.dstBuffer = buffer, .clearValue = 2});
    first.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    // Three writes fill the range of three exactly, which is still within the count. The fourth
    // and fifth each log a warning and go to the last query, index 2.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "query count exceeded"), 0u);
    first.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    first.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    EXPECT_EQ(LogCapture::instance().count(
                  spdlog::level::warn, "TimestampQueryRecorder query count exceeded, overwriting last query"),
              2u);
    CommandBuffer commands = recorder.finish();
    Fence fence = device.createFence();
    queue.submit({.commandBuffers = {commands}, .signalFence = fence});
    fence.wait();

    const auto timestamps = first.queryResults();
    // Five writes were made but only three queries exist, so three results come back.
    ASSERT_EQ(timestamps.size(), 3u);
    // Equal neighbours are allowed, because two timestamps can fall into the same tick.
    EXPECT_LE(timestamps[0], timestamps[1]);
    EXPECT_LE(timestamps[1], timestamps[2]);
    EXPECT_GT(timestamps[2], 0u);
    EXPECT_GT(first.timestampPeriod(), 0.0f);
    EXPECT_TRUE(second.queryResults().empty()) << "nothing was written into the second range";

    // A released range is reused, first fit, even while a later one is held.
    first = {};
    auto again = device.createCommandRecorder();
    TimestampQueryRecorder third = again.beginTimestampRecording(1);
    // Queries 0 to 2 are free again while 3 and 4 are still held, so a single query goes to 0.
    // That leaves 1 and 2, and a request for three has to start after the held range, at 5.
    EXPECT_EQ(manager()->getTimestampQueryRecorder(third)->firstQuery, 0u);
    TimestampQueryRecorder fourth = again.beginTimestampRecording(3);
    EXPECT_EQ(manager()->getTimestampQueryRecorder(fourth)->firstQuery, 5u)
        << "the gap left at 1 is too small for three queries";
    again.finish();
    LogCapture::instance().take();
}

TEST_F(QueueTest, OneTimestampRecorderPerFrameNeverRunsThePoolDry) {
    // The engine's pattern: every frame a new recorder, two frames in flight,
    // each frame's recorder deleted once its results are read.
    constexpr size_t kFramesInFlight = 2;
    // Eight queries are reserved but only two are written per frame; queryResults() returns the
    // written ones, hence the size of 2 below.
    constexpr uint32_t kQueriesPerFrame = 8;
    struct Frame {
        CommandBuffer commands;
        TimestampQueryRecorder timestamps;
        Fence fence;
        bool pending = false;
    };
    std::array<Frame, kFramesInFlight> frames;
    for (auto& frame : frames)
        frame.fence = device.createFence();
    for (int i = 0; i < 200; ++i) {
        Frame& frame = frames[i % kFramesInFlight];
        // False on a slot's first use, when nothing has been submitted and waiting on its fence
        // would never return.
        if (frame.pending) {
            frame.fence.wait();
            frame.fence.reset();
            EXPECT_EQ(frame.timestamps.queryResults().size(), 2u) << "frame " << i;
            // Gives the range back before a new one is requested. If ranges were kept, 200 frames
            // of 8 queries would need 1600.
            frame.timestamps = {};
        }
        auto recorder = device.createCommandRecorder();
        frame.timestamps = recorder.beginTimestampRecording(kQueriesPerFrame);
        ASSERT_TRUE(frame.timestamps.isValid()) << "frame " << i;
        frame.timestamps.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit);
        frame.timestamps.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
        frame.commands = recorder.finish();
        queue.submit({.commandBuffers = {frame.commands}, .signalFence = frame.fence});
        frame.pending = true;
    }
    // The last two submissions are still pending when the loop ends; they must finish before the
    // frames release their command buffers and recorders.
    for (auto& frame : frames)
        frame.fence.wait();
    // At most one live range per slot, however many frames have run.
    EXPECT_LE(vulkanDevice()->timestampRanges.size(), kFramesInFlight);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "Timestamp query pool exhausted"), 0u);
}

TEST_F(QueueTest, ResetRewindsTheTimestampRecorder) {
    auto recorder = device.createCommandRecorder();
    TimestampQueryRecorder timestamps = recorder.beginTimestampRecording(2);
    timestamps.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit);
    timestamps.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    // The two writes above have used up the range, so without the rewind the next write would
    // count as a third and log the warning.
    timestamps.reset();
    timestamps.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "query count exceeded"), 0u)
        << "after a reset the range is free again";
    CommandBuffer commands = recorder.finish();
    Fence fence = device.createFence();
    queue.submit({.commandBuffers = {commands}, .signalFence = fence});
    fence.wait();
    // Only the write after the reset counts: one result, not two or three.
    EXPECT_EQ(timestamps.queryResults().size(), 1u);
}
