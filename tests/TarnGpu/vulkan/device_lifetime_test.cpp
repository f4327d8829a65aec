// Objects that outlive their device or their instance. Once the parent is
// gone every child handle resolves to nothing: a call through it logs one
// error and gives a neutral result instead of reaching the freed memory
// allocator or the destroyed VkDevice (this program also runs under
// AddressSanitizer), and the parent says what it left behind.
#include "TarnGpu/device.h"
#include "gpu_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {

// The tests count error messages by this text, so the wording in the GPU layer and the wording
// here have to change together.
constexpr const char* kDeadCall = "called on an object that was deleted, or whose device or instance was";

// One object of every kind that has operations, all made on the fixture's
// device; the recorders each on a command recorder of their own.
struct Children {
    Buffer buffer;
    Texture texture;
    TextureView view;
    Fence fence;
    BindGroupLayout bindGroupLayout;
    BindGroup bindGroup;
    CommandRecorder recorder;
    // Each pass and the timestamp recorder get a parent of their own, so that `recorder` stays
    // free of an open pass for the copyBuffer, finish and beginRenderPass cases. A parent is
    // declared before the object begun on it, so on destruction the pass goes first.
    CommandRecorder renderPassParent;
    RenderPassCommandRecorder renderPass;
    CommandRecorder computePassParent;
    ComputePassCommandRecorder computePass;
    CommandRecorder timestampParent;
    TimestampQueryRecorder timestamps;
    Queue queue;
};

enum class Parent { Device, Instance };

// One row of the table below. A call that returns nothing is written as `call, true`, so its row
// can't fail on the result; for those rows the proof is that the call returns at all and that the
// test counts exactly one error.
struct UseCase {
    const char* name;
    // Calls through a dead child; returns whether the result was the neutral one.
    std::function<bool(Children&)> use;
};

// The rows share one set of children and run in this order. That works because the children are
// dead by then: finish() on `recorder` comes before beginRenderPass() on the same recorder, which
// makes sense only where neither call has an effect. A new operation on a child needs a row here
// to be covered.
const UseCase kUseCases[] = {
    {"Buffer::map", [](Children& c) { return c.buffer.map() == nullptr; }},
    {"Buffer::flush", [](Children& c) { return c.buffer.flush(), true; }},
    {"Texture::map", [](Children& c) { return c.texture.map() == nullptr; }},
    {"Texture::getSubresourceLayout", [](Children& c) { return c.texture.getSubresourceLayout().size == 0; }},
    {"Fence::wait", [](Children& c) { return c.fence.wait() == GpuResult::DeviceLost; }},
    {"Fence::reset", [](Children& c) { return c.fence.reset() == GpuResult::DeviceLost; }},
    {"Fence::status", [](Children& c) { return c.fence.status() == FenceStatus::Error; }},
    {"BindGroup::update",
     [](Children& c) { return c.bindGroup.update({.binding = 0, .resource = {}}), true; }},
    {"CommandRecorder::copyBuffer",
     [](Children& c) {
         return c.recorder.copyBuffer({.src = c.buffer, .dst = c.buffer, .byteSize = 4}), true;
     }},
    {"CommandRecorder::finish", [](Children& c) { return !c.recorder.finish().isValid(); }},
    {"CommandRecorder::beginRenderPass",
     [](Children& c) {
         return !c.recorder.beginRenderPass({.colorAttachments = {{.view = c.view}}}).isValid();
     }},
    {"RenderPassCommandRecorder::draw",
     [](Children& c) { return c.renderPass.draw(DrawCommand{.vertexCount = 3}), true; }},
    {"RenderPassCommandRecorder::end", [](Children& c) { return c.renderPass.end(), true; }},
    {"ComputePassCommandRecorder::dispatchCompute",
     [](Children& c) { return c.computePass.dispatchCompute(ComputeCommand{}), true; }},
    {"TimestampQueryRecorder::writeTimestamp",
     [](Children& c) { return c.timestamps.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit), true; }},
    {"TimestampQueryRecorder::queryResults", [](Children& c) { return c.timestamps.queryResults().empty(); }},
    {"Queue::submit", [](Children& c) { return c.queue.submit({}) == GpuResult::DeviceLost; }},
    {"Queue::waitUntilIdle", [](Children& c) { return c.queue.waitUntilIdle() == GpuResult::DeviceLost; }},
};

class UseAfterParentTest : public gpu_test::GpuTest, public ::testing::WithParamInterface<Parent> {
protected:
    // Everything is made on the fixture's device and left open: neither pass is ended and no
    // recorder is finished, so the parent is deleted with work half recorded. The counts in
    // TheParentNamesWhatItLeftBehind follow from this function, so one more buffer here would turn
    // "1 live buffer(s)" into a mismatch.
    Children makeChildren() {
        Children c;
        c.buffer = device.createBuffer({.size = 1024,
                                        .usage = BufferUsageFlagBits::TransferDstBit,
                                        .memoryUsage = MemoryUsage::CpuToGpu});
        c.texture = device.createTexture(
            {.extent = {16, 16, 1},
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
        c.view = c.texture.createView();
        // Created signalled, so a fence that still worked would answer Signalled, which can't be
        // mistaken for the Error and DeviceLost answers expected once the parent is gone.
        c.fence = device.createFence({.createSignalled = true});
        c.bindGroupLayout =
            device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                        .resourceType = ResourceBindingType::UniformBuffer,
                                                        .shaderStages = ShaderStageFlagBits::VertexBit}}});
        c.bindGroup = device.createBindGroup({.layout = c.bindGroupLayout});
        c.recorder = device.createCommandRecorder();
        c.renderPassParent = device.createCommandRecorder();
        c.renderPass = c.renderPassParent.beginRenderPass({.colorAttachments = {{.view = c.view}}});
        c.computePassParent = device.createCommandRecorder();
        c.computePass = c.computePassParent.beginComputePass();
        c.timestampParent = device.createCommandRecorder();
        c.timestamps = c.timestampParent.beginTimestampRecording(4);
        c.queue = queue;
        return c;
    }

    // Assigning an empty object gives up the fixture's handle, and that is what deletes the
    // parent. The children passed around by the tests are untouched and still hold their old
    // handles.
    void deleteParent() {
        if (GetParam() == Parent::Device) {
            device = {};
        } else {
            // The front-end device stays, holding a handle of a dead device.
            instance = {};
        }
    }
};

// Runs once per parent kind. The children are first shown to be valid, since an object that was
// never created could give the same neutral results and the test would prove nothing.
TEST_P(UseAfterParentTest, EveryChildCallLogsOneErrorAndGivesTheNeutralResult) {
    Children children = makeChildren();
    ASSERT_TRUE(children.buffer.isValid());
    ASSERT_TRUE(children.view.isValid());
    ASSERT_TRUE(children.bindGroup.isValid());
    ASSERT_TRUE(children.renderPass.isValid());
    ASSERT_TRUE(children.computePass.isValid());
    ASSERT_TRUE(children.timestamps.isValid());
    ASSERT_NE(children.buffer.map(), nullptr); // left mapped on purpose
    // The plain handle is kept so that the manager can be asked about it directly afterwards,
    // without going through a Buffer call that would log an error.
    const Handle<Buffer_t> bufferHandle = children.buffer;
    LogCapture::instance().take();

    deleteParent();
    EXPECT_EQ(manager()->getBuffer(bufferHandle), nullptr) << "the child's slot went with its parent";
    const auto counts = manager()->liveObjectCounts();
    EXPECT_EQ(counts.madeOnDevices().total(), 0u);
    EXPECT_EQ(counts.devices + counts.queues, 0u);
    // When just the device is deleted, its instance and adapters are still alive, so their counts
    // are checked for the instance case alone.
    if (GetParam() == Parent::Instance) {
        EXPECT_EQ(counts.instances + counts.adapters, 0u);
    }
    LogCapture::instance().take();

    for (const UseCase& useCase : kUseCases) {
        SCOPED_TRACE(useCase.name);
        EXPECT_TRUE(useCase.use(children));
        EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, kDeadCall), 1u);
        // Emptied after each row so that the count of one belongs to a single call. Without this
        // the second row would already see two errors.
        LogCapture::instance().take();
    }

    // Dropping the dead children afterwards frees nothing twice.
    children = {};
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, ""), 0u);
}

// Four command recorders are expected because makeChildren() makes a plain one plus the parents of
// the render pass, the compute pass and the timestamp recorder. Deleting the instance must give
// the same device warnings, and one more about the device itself.
TEST_P(UseAfterParentTest, TheParentNamesWhatItLeftBehind) {
    Children children = makeChildren();
    LogCapture::instance().take();
    deleteParent();
    for (const char* kind : {"1 live buffer(s)", "1 live texture(s)", "1 live texture view(s)",
                             "1 live fence(s)", "1 live bind group(s)", "4 live command recorder(s)",
                             "1 live render pass recorder(s)", "1 live timestamp query recorder(s)"})
        EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                               std::string("Deleting a device that still has ") + kind),
                  1u)
            << kind;
    if (GetParam() == Parent::Instance) {
        EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                               "Deleting an instance that still has a live device"),
                  1u);
    }
    LogCapture::instance().take();
}

class DeviceLifetimeTest : public gpu_test::GpuTest {};

// The front-end device of a deleted instance makes nothing and waits for
// nothing.
TEST_F(DeviceLifetimeTest, ADeviceOfADeletedInstanceCreatesNothing) {
    instance = {};
    LogCapture::instance().take();
    EXPECT_FALSE(device.createBuffer({.size = 64, .usage = BufferUsageFlagBits::TransferDstBit}).isValid());
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "Error when creating buffer"), 1u);
    EXPECT_EQ(device.waitUntilIdle(), GpuResult::DeviceLost);
    // Still one after two failing calls: createBuffer reports its own "Error when creating buffer"
    // text, so the single match comes from waitUntilIdle.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, kDeadCall), 1u);
    device = {};
    LogCapture::instance().take();
}

// Each TEST_P of the fixture runs for both parents, and the generator's return value becomes the
// end of the test name, as in Parents/UseAfterParentTest.TheParentNamesWhatItLeftBehind/Device.
INSTANTIATE_TEST_SUITE_P(Parents, UseAfterParentTest, ::testing::Values(Parent::Device, Parent::Instance),
                         [](const auto& info) {
                             return info.param == Parent::Device ? "Device" : "Instance";
                         });

TEST_F(DeviceLifetimeTest, ADeviceDeletedWithNothingLeftSaysNothing) {
    {
        // The inner scope destroys the buffer before the device goes. Declared one level up, it
        // would still be alive at that point and would be named in a warning.
        Buffer buffer = device.createBuffer(
            {.size = 64, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuOnly});
    }
    LogCapture::instance().take();
    device = {};
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "Deleting a device"), 0u);
}

// Deletion keyed by submission serial: what the GPU may still read is kept
// until the layer has seen it pass the submission, whichever way it sees it.
struct Completion {
    const char* name;
    // `rawQueue` lets the GPU finish behind the layer's back: the layer then
    // learns of it only the way the case names.
    std::function<void(Fence& fence, Queue& queue, Device& device, VkQueue rawQueue)> complete;
};

// GoogleTest finds this overload by argument lookup and prints the case name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const Completion& completion, std::ostream* out) {
    *out << completion.name;
}

class DeletionQueueTest : public DeviceLifetimeTest, public ::testing::WithParamInterface<Completion> {
protected:
    size_t liveAllocations() const { return vulkanDevice()->allocator->allocationCount(); }
};

// With n allocations at the start, the two buffers make n + 2. Dropping `source` leaves n + 2
// while the copy is pending, and completion brings it to n + 1, because `target` is still held.
// The two pending deletions are the source buffer and the command buffer.
TEST_P(DeletionQueueTest, ABufferInUseGoesOnceItsSubmissionIsSeenComplete) {
    const size_t before = liveAllocations();
    Buffer source = device.createBuffer(
        {.size = 256, .usage = BufferUsageFlagBits::TransferSrcBit, .memoryUsage = MemoryUsage::GpuOnly});
    Buffer target = device.createBuffer(
        {.size = 256, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuOnly});
    CommandRecorder recorder = device.createCommandRecorder();
    recorder.copyBuffer({.src = source, .dst = target, .byteSize = 256});
    CommandBuffer commands = recorder.finish();
    Fence fence = device.createFence();
    ASSERT_EQ(queue.submit({.commandBuffers = {commands}, .signalFence = fence}), GpuResult::Success);

    const Handle<Buffer_t> sourceHandle = source;
    source = {};
    commands = {};
    EXPECT_EQ(manager()->getBuffer(sourceHandle), nullptr) << "the handle dies at once";
    EXPECT_EQ(liveAllocations(), before + 2) << "the memory waits for the GPU";
    EXPECT_EQ(vulkanDevice()->pendingDeletions.size(), 2u);

    GetParam().complete(fence, queue, device, manager()->getQueue(queue.handle())->queue);
    EXPECT_EQ(liveAllocations(), before + 1);
    EXPECT_TRUE(vulkanDevice()->pendingDeletions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Completions, DeletionQueueTest,
    ::testing::Values(
        Completion{"FenceWait", [](Fence& fence, Queue&, Device&, VkQueue) { fence.wait(); }},
        Completion{"FenceStatus",
                   [](Fence& fence, Queue&, Device&, VkQueue raw) {
                       // Waiting on the raw queue finishes the work without telling the layer, so
                       // the status() call is what has to notice it and release the buffer.
                       vkQueueWaitIdle(raw);
                       EXPECT_EQ(fence.status(), FenceStatus::Signalled);
                   }},
        Completion{"LaterSubmit",
                   [](Fence&, Queue& queue, Device&, VkQueue raw) {
                       // The copy must be over before the empty submit; otherwise the submit could
                       // find it still running and the deletions would rightly stay queued.
                       vkQueueWaitIdle(raw);
                       EXPECT_EQ(queue.submit({}), GpuResult::Success);
                   }},
        Completion{"QueueIdle", [](Fence&, Queue& queue, Device&, VkQueue) { queue.waitUntilIdle(); }},
        Completion{"DeviceIdle", [](Fence&, Queue&, Device& device, VkQueue) { device.waitUntilIdle(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceLifetimeTest, NothingInFlightMeansDeletedAtOnce) {
    Buffer buffer = device.createBuffer(
        {.size = 64, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuOnly});
    submitAndWait([&](CommandRecorder& recorder) {
        recorder.clearBuffer({.dstBuffer = buffer, .byteSize = 64, .clearValue = 0});
    });
    // Taken while the buffer is alive and after its work was waited for, so dropping it must lower
    // the count by one at once, with no queued deletion in between.
    const size_t before = vulkanDevice()->allocator->allocationCount();
    buffer = {};
    EXPECT_EQ(vulkanDevice()->allocator->allocationCount(), before - 1);
    EXPECT_TRUE(vulkanDevice()->pendingDeletions.empty());
}

// Deleting the device waits for the GPU and carries out every queued deletion
// before it releases anything else.
TEST_F(DeviceLifetimeTest, DeletingTheDeviceDrainsItsQueue) {
    Buffer buffer = device.createBuffer(
        {.size = 64, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuOnly});
    CommandBuffer commands;
    {
        // The recorder's scope ends before the device is deleted, so it can't be reported as a
        // left-over child; only the finished command buffer is carried out.
        CommandRecorder recorder = device.createCommandRecorder();
        recorder.clearBuffer({.dstBuffer = buffer, .byteSize = 64, .clearValue = 0});
        commands = recorder.finish();
    }
    ASSERT_EQ(queue.submit({.commandBuffers = {commands}}), GpuResult::Success);
    buffer = {};
    commands = {};
    // No wait follows the submit, so both the buffer and the command buffer are still queued here.
    // If the queue were empty, the check for no warning below would pass without testing the
    // drain.
    ASSERT_EQ(vulkanDevice()->pendingDeletions.size(), 2u);
    LogCapture::instance().take();
    device = {};
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "Deleting a device"), 0u)
        << "queued objects are not left-over children";
}

} // namespace
