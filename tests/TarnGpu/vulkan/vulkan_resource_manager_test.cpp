/*
 * Exercises the Vulkan resource manager through the public device calls and then looks behind
 * them, resolving handles with manager() and reading pool and allocator state from vulkanDevice().
 * The tests cover handle lifetime, refused creation, textures and views, exported memory, a
 * compute dispatch, descriptor pools and synchronisation objects. Results that live in GPU memory
 * come back through readBack(), which copies them into a mappable buffer. Refusals are checked
 * twice, by an invalid object and by the error text in the shared LogCapture, which the tests that
 * provoke errors drain before they end.
 */
#include "TarnGpu/vulkan/vulkan_resource_manager.h"
#include "gpu_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <numeric>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {

class ResourceManagerTest : public gpu_test::GpuTest {
protected:
    // Reads `size` bytes of `buffer` back through a host-visible copy.
    std::vector<uint8_t> readBack(const Handle<Buffer_t>& buffer, uint64_t size) {
        // The source may be GpuOnly and so not mappable, which is why the bytes pass through a
        // second buffer. The caller must have created the source with TransferSrcBit, and `size`
        // must not exceed its size.
        Buffer staging = device.createBuffer({.size = size,
                                              .usage = BufferUsageFlagBits::TransferDstBit,
                                              .memoryUsage = MemoryUsage::GpuToCpu});
        // The copy has to be finished before the mapping is read, so this submission is waited for
        // rather than only queued.
        submitAndWait([&](CommandRecorder& recorder) {
            recorder.copyBuffer({.src = buffer, .dst = staging, .byteSize = size});
        });
        std::vector<uint8_t> bytes(size);
        auto* mapped = static_cast<const uint8_t*>(staging.map());
        // On memory that is not host-coherent, the CPU could still see old cache contents.
        // Invalidating after the copy and before the memcpy makes the GPU's writes visible.
        staging.invalidate();
        std::memcpy(bytes.data(), mapped, size);
        staging.unmap();
        return bytes;
    }
};

} // namespace

// A handle is an index plus a generation. The test keeps a plain copy of one past its buffer's
// life and checks that it stays dead, even once its slot holds another buffer.
TEST_F(ResourceManagerTest, DeletedHandlesStopResolvingAndDeleteTwiceIsHarmless) {
    Buffer buffer = device.createBuffer(
        {.size = 64, .usage = BufferUsageFlagBits::UniformBufferBit, .memoryUsage = MemoryUsage::CpuToGpu});
    const Handle<Buffer_t> handle = buffer.handle();
    ASSERT_NE(manager()->getBuffer(handle), nullptr);
    EXPECT_EQ(manager()->getBuffer(Handle<Buffer_t>{}), nullptr);
    // Assigning an empty Buffer deletes the one held. The copied handle does not keep it alive.
    buffer = {};
    EXPECT_EQ(manager()->getBuffer(handle), nullptr);
    manager()->deleteBuffer(handle); // must not touch the Vulkan objects again
    Buffer next = device.createBuffer(
        {.size = 64, .usage = BufferUsageFlagBits::UniformBufferBit, .memoryUsage = MemoryUsage::CpuToGpu});
    // The freed slot is reused, and only the generation tells the two buffers apart. If the first
    // was index 0, generation 1, this one is index 0, generation 2. An increase of exactly one
    // also shows that the repeated delete did not advance the slot again.
    EXPECT_EQ(next.handle().index(), handle.index());
    EXPECT_EQ(next.handle().generation(), handle.generation() + 1);
    EXPECT_EQ(manager()->getBuffer(handle), nullptr);
}

TEST_F(ResourceManagerTest, MovedFromObjectsAreInvalidAndOwnershipMoves) {
    Sampler a = device.createSampler();
    const auto handle = a.handle();
    Sampler b = std::move(a);
    // The source of a move must give up its handle, otherwise both destructors would delete the
    // same sampler. The target carries the identical handle, so no second sampler was made.
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(b.handle(), handle);
    Sampler c = device.createSampler();
    const auto overwritten = c.handle();
    c = std::move(b); // deletes what c held
    EXPECT_EQ(manager()->getSampler(overwritten), nullptr);
    // The sampler made for `a` has now been moved twice and is held by `c`. It must still resolve,
    // because only the sampler that was overwritten is deleted.
    EXPECT_NE(manager()->getSampler(handle), nullptr);
}

TEST_F(ResourceManagerTest, BufferInitialDataCopiesExactlyTheOptionsSize) {
    // The source is exactly 20 bytes: copying more would read past it (and
    // AddressSanitizer builds catch that); the buffer's allocation is larger.
    const std::array<uint8_t, 20> data = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    Buffer buffer = device.createBuffer({.size = data.size(),
                                         .usage = BufferUsageFlagBits::TransferSrcBit,
                                         .memoryUsage = MemoryUsage::CpuToGpu},
                                        data.data());
    ASSERT_TRUE(buffer.isValid());
    // TransferSrcBit above is there for this read: the buffer is the source of the copy in
    // readBack(). All 20 bytes are compared, so a copy that stopped short would show as well.
    const auto bytes = readBack(buffer, data.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data.begin()));
}

TEST_F(ResourceManagerTest, RefusedCreationYieldsANullHandleAndTheErrorText) {
    // 1 << 52 bytes is 4 PiB, far more than a device can provide, so the creation fails below the
    // front end. The failure must arrive as a null handle and one logged error, not as a crash or
    // a half-made buffer.
    Buffer huge = device.createBuffer({.size = uint64_t(1) << 52,
                                       .usage = BufferUsageFlagBits::StorageBufferBit,
                                       .memoryUsage = MemoryUsage::GpuOnly});
    EXPECT_FALSE(huge.isValid());
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "Error when creating buffer: -2"), 1u);

    ShaderModule module = device.createShaderModule(gpu_test::loadSpirv("fill.comp"));
    // The layout is left out while the shader module is a real one, so the missing layout is what
    // gets refused and named in the log.
    ComputePipeline noLayout = device.createComputePipeline({.shaderStage = {.shaderModule = module}});
    EXPECT_FALSE(noLayout.isValid());
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "Invalid pipeline layout requested"), 1u);
    // LogCapture is a single shared instance, so the errors provoked here are drained before they
    // can count against anything that runs later.
    LogCapture::instance().take();
}

TEST_F(ResourceManagerTest, TexturesViewsAndTheEmptyAspectRule) {
    Texture color = device.createTexture(
        {.format = Format::R8G8B8A8_UNORM,
         .extent = {16, 16, 1},
         .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::SampledBit});
    Texture depth = device.createTexture({.format = Format::D32_SFLOAT,
                                          .extent = {16, 16, 1},
                                          .usage = TextureUsageFlagBits::DepthStencilAttachmentBit});
    // Vulkan builds a cube from six square layers, and the image itself must be created as
    // cube-compatible. The texture type is the only thing here that can ask for that.
    Texture cube = device.createTexture({.type = TextureType::TextureTypeCube,
                                         .format = Format::R8G8B8A8_UNORM,
                                         .extent = {8, 8, 1},
                                         .arrayLayers = 6,
                                         .usage = TextureUsageFlagBits::SampledBit});
    ASSERT_TRUE(color.isValid());
    ASSERT_TRUE(depth.isValid());
    ASSERT_TRUE(cube.isValid());
    // The validation layer rejects a colour aspect on a depth image and a cube
    // view of an image without the cube flag, so these views prove both rules.
    TextureView colorView = color.createView();
    // No aspect is passed, so it has to be derived from the texture's format: depth for
    // D32_SFLOAT, colour for the R8G8B8A8 textures.
    TextureView depthView = depth.createView();
    TextureView cubeView = cube.createView({.viewType = ViewType::ViewTypeCube});
    EXPECT_TRUE(colorView.isValid());
    EXPECT_TRUE(depthView.isValid());
    EXPECT_TRUE(cubeView.isValid());
}

TEST_F(ResourceManagerTest, ExportableBufferHandsOutAFileDescriptor) {
    Buffer buffer =
        device.createBuffer({.size = 4096,
                             .usage = BufferUsageFlagBits::StorageBufferBit,
                             .memoryUsage = MemoryUsage::GpuOnly,
                             .externalMemoryHandleType = ExternalMemoryHandleTypeFlagBits::OpaqueFD});
    ASSERT_TRUE(buffer.isValid());
    // Zero is a valid file descriptor, so the test is for non-negative. A buffer created without
    // an external handle type reports -1, as the end of this test checks.
    EXPECT_GE(buffer.externalMemoryHandle(), 0);
    const VulkanBuffer* backend = manager()->getBuffer(buffer);
    // Exportable buffers come from an allocator of their own. The null block means that the memory
    // is not a slice of a larger shared block, so the descriptor covers this allocation alone.
    EXPECT_EQ(backend->allocator, vulkanDevice()->externalAllocator.get());
    EXPECT_EQ(backend->allocation->block, nullptr) << "exported memory is dedicated";
    Buffer ordinary = device.createBuffer(
        {.size = 4096, .usage = BufferUsageFlagBits::StorageBufferBit, .memoryUsage = MemoryUsage::GpuOnly});
    EXPECT_EQ(ordinary.externalMemoryHandle(), -1);
}

// Runs a whole compute path: layout, pipeline, bind group, push constant, dispatch, barrier and
// read back. The values found at the end prove that the binding and the constant both reached the
// shader.
TEST_F(ResourceManagerTest, ComputePipelineWithBindGroupAndPushConstantsWritesTheBuffer) {
    constexpr uint32_t count = 256;
    // 256 elements of 4 bytes make 1024 bytes. The buffer is GpuOnly, so it also needs
    // TransferSrcBit for readBack() to copy from it.
    Buffer values = device.createBuffer(
        {.size = count * 4,
         .usage = BufferUsageFlagBits::StorageBufferBit | BufferUsageFlagBits::TransferSrcBit,
         .memoryUsage = MemoryUsage::GpuOnly});
    BindGroupLayout layout =
        device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                    .resourceType = ResourceBindingType::StorageBuffer,
                                                    .shaderStages = ShaderStageFlagBits::ComputeBit}}});
    // One range of 4 bytes holds the single uint32_t offset. The same object describes the range
    // to the pipeline layout and to pushConstant(), so size and stages cannot drift apart.
    const PushConstantRange push{.offset = 0, .size = 4, .shaderStages = ShaderStageFlagBits::ComputeBit};
    PipelineLayout pipelineLayout =
        device.createPipelineLayout({.bindGroupLayouts = {layout}, .pushConstantRanges = {push}});
    ShaderModule module = device.createShaderModule(gpu_test::loadSpirv("fill.comp"));
    ComputePipeline pipeline =
        device.createComputePipeline({.layout = pipelineLayout, .shaderStage = {module}});
    BindGroup group = device.createBindGroup(
        {.layout = layout,
         .resources = {
             {.binding = 0, .resource = {.type = ResourceBindingType::StorageBuffer, .buffer = values}}}});
    ASSERT_TRUE(pipeline.isValid());
    ASSERT_TRUE(group.isValid());

    const uint32_t offset = 1000;
    submitAndWait([&](CommandRecorder& recorder) {
        auto pass = recorder.beginComputePass();
        pass.setPipeline(pipeline);
        pass.setBindGroup(0, group);
        pass.pushConstant(push, &offset);
        // 256 / 64 gives 4 workgroups, each expected to fill 64 elements. Keep `count` a multiple
        // of 64: the integer division would drop the remainder and leave the last elements
        // unwritten.
        pass.dispatchCompute(ComputeCommand{.workGroupX = count / 64});
        pass.end();
        // readBack() copies in a later submission. Without this barrier nothing would make the
        // shader's writes available to that transfer, and the copy could read old contents.
        recorder.bufferMemoryBarrier({.srcStages = PipelineStageFlagBit::ComputeShaderBit,
                                      .srcMask = AccessFlagBit::ShaderWriteBit,
                                      .dstStages = PipelineStageFlagBit::TransferBit,
                                      .dstMask = AccessFlagBit::TransferReadBit,
                                      .buffer = values});
    });
    const auto bytes = readBack(values, count * 4);
    const auto* words = reinterpret_cast<const uint32_t*>(bytes.data());
    // With an offset of 1000, element 0 must be 1000, element 1 must be 1002 and element 255 must
    // be 1510. The index term catches misplaced writes and the offset catches a lost push
    // constant.
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(words[i], i * 2 + offset) << "element " << i;
}

TEST_F(ResourceManagerTest, BindGroupsKeepComingBeyondOnePoolsWorth) {
    BindGroupLayout layout =
        device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                    .resourceType = ResourceBindingType::UniformBuffer,
                                                    .shaderStages = ShaderStageFlagBits::VertexBit}}});
    Buffer uniforms = device.createBuffer(
        {.size = 256, .usage = BufferUsageFlagBits::UniformBufferBit, .memoryUsage = MemoryUsage::CpuToGpu});
    // Keeping every group alive matters: a group destroyed inside the loop could give its set
    // back, and the pool would then never fill up.
    std::vector<BindGroup> groups;
    // 512 uniform-buffer descriptors and 1024 sets per pool: 1100 sets need a second pool.
    for (int i = 0; i < 1100; ++i) {
        // Each set takes one uniform-buffer descriptor, so by the figures above the descriptors
        // run out before the sets do: the 513th group is the first that no longer fits the first
        // pool. Sharing one buffer among all groups is fine, as only the descriptors are being
        // used up.
        groups.push_back(
            device.createBindGroup({.layout = layout,
                                    .resources = {{.binding = 0,
                                                   .resource = {.type = ResourceBindingType::UniformBuffer,
                                                                .buffer = uniforms,
                                                                .size = 256}}}}));
        ASSERT_TRUE(groups.back().isValid()) << "bind group " << i;
    }
    // Moving on to another pool is normal operation, so a full pool must not be logged as an
    // error.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "Error when allocating descriptor set"), 0u);
}

// Every descriptor type a layout can name fits the first pool: no pool after
// pool for a set that fits none of them.
class DescriptorTypeTest : public ResourceManagerTest,
                           public ::testing::WithParamInterface<ResourceBindingType> {};

TEST_P(DescriptorTypeTest, ALayoutOfTheTypeGetsItsSetFromTheFirstPool) {
    BindGroupLayout layout = device.createBindGroupLayout(
        {.bindings = {
             {.binding = 0, .resourceType = GetParam(), .shaderStages = ShaderStageFlagBits::FragmentBit}}});
    ASSERT_TRUE(layout.isValid());
    // No resources are given, so this tests the allocation of the set alone and needs no matching
    // buffer, image or sampler for each type.
    BindGroup group = device.createBindGroup({.layout = layout});
    EXPECT_TRUE(group.isValid());
    // A type that the pool was not sized for would fail to allocate and lead to further pools, so
    // a count of one shows that the first pool was enough.
    EXPECT_EQ(vulkanDevice()->descriptorPools.size(), 1u);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, ""), 0u);
}

// The test runs once for each type listed, and a type added to the enum is covered only after it
// is added here. Uniform buffers, storage buffers and combined image samplers are bound by other
// tests in this file.
INSTANTIATE_TEST_SUITE_P(Types, DescriptorTypeTest,
                         ::testing::Values(ResourceBindingType::UniformTexelBuffer,
                                           ResourceBindingType::StorageTexelBuffer,
                                           ResourceBindingType::DynamicStorageBuffer,
                                           ResourceBindingType::InputAttachment,
                                           ResourceBindingType::StorageImage, ResourceBindingType::Sampler));

// Nine descriptors are one more than a pool's eight, so a fresh pool would be no better than the
// current one. The request has to be recognised as hopeless instead of being retried with new
// pools.
TEST_F(ResourceManagerTest, ASetThatFitsNoPoolIsRefusedOnceWithoutANewPool) {
    // A pool holds eight storage images.
    BindGroupLayout layout =
        device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                    .count = 9,
                                                    .resourceType = ResourceBindingType::StorageImage,
                                                    .shaderStages = ShaderStageFlagBits::ComputeBit}}});
    ASSERT_TRUE(layout.isValid());
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(device.createBindGroup({.layout = layout}).isValid());
    // Each of the three attempts logs exactly one line, hence three. Type 3 in the text is the
    // layout's storage image binding.
    EXPECT_EQ(
        LogCapture::instance().count(spdlog::level::err,
                                     "A bind group needs 9 descriptors of type 3; a descriptor pool holds 8"),
        3u);
    // At most one, not exactly one: the refusal may come before a first pool has been made. What
    // matters is that three attempts did not add three pools.
    EXPECT_LE(vulkanDevice()->descriptorPools.size(), 1u);
    LogCapture::instance().take();
}

TEST_F(ResourceManagerTest, ArrayBindingsTakeSamplersAtTheirElement) {
    // lavapipe has no variable-count or partially-bound descriptors, so the
    // binding flags stay empty here; the variable length is then ignored.
    BindGroupLayout layout =
        device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                    .count = 8,
                                                    .resourceType = ResourceBindingType::CombinedImageSampler,
                                                    .shaderStages = ShaderStageFlagBits::FragmentBit}}});
    ASSERT_TRUE(layout.isValid());
    Texture texture = device.createTexture(
        {.format = Format::R8G8B8A8_UNORM, .extent = {4, 4, 1}, .usage = TextureUsageFlagBits::SampledBit});
    TextureView view = texture.createView();
    Sampler sampler =
        device.createSampler({.magFilter = FilterMode::Linear, .minFilter = FilterMode::Linear});
    // Only element 2 of the eight is written. The others stay empty, which is acceptable here
    // because no shader ever uses the group.
    BindGroup group =
        device.createBindGroup({.layout = layout,
                                .resources = {{.binding = 0,
                                               .resource = {.type = ResourceBindingType::CombinedImageSampler,
                                                            .textureView = view,
                                                            .sampler = sampler},
                                               .arrayElement = 2}},
                                .maxVariableArrayLength = 4});
    EXPECT_TRUE(group.isValid());
}

TEST_F(ResourceManagerTest, UpdateAfterBindSetsComeFromTheirOwnPools) {
    // The two kinds of pool are kept apart: a set of an update-after-bind
    // layout may only come from a pool made with that flag.
    VulkanDevice* backend = vulkanDevice();
    // The argument picks the kind of pool: false for ordinary sets, true for update-after-bind
    // ones. One request of each kind must leave exactly one pool in each list.
    const VkDescriptorPool ordinary = backend->currentDescriptorPool(false);
    const VkDescriptorPool updateAfterBind = backend->currentDescriptorPool(true);
    ASSERT_NE(ordinary, VK_NULL_HANDLE);
    ASSERT_NE(updateAfterBind, VK_NULL_HANDLE);
    EXPECT_NE(ordinary, updateAfterBind);
    EXPECT_EQ(backend->descriptorPools.size(), 1u);
    EXPECT_EQ(backend->updateAfterBindDescriptorPools.size(), 1u);

    // The pool checks above need no device feature and run on every adapter. What follows creates
    // a real update-after-bind set, which needs the feature.
    if (!adapter.features().descriptorBindingUniformBufferUpdateAfterBind)
        GTEST_SKIP() << "the adapter cannot update uniform buffers after binding (lavapipe cannot)";
    BindGroupLayout layout =
        device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                    .resourceType = ResourceBindingType::UniformBuffer,
                                                    .shaderStages = ShaderStageFlagBits::VertexBit,
                                                    .flags = ResourceBindingFlagBits::UpdateAfterBindBit}}});
    ASSERT_TRUE(layout.isValid());
    Buffer uniforms = device.createBuffer(
        {.size = 256, .usage = BufferUsageFlagBits::UniformBufferBit, .memoryUsage = MemoryUsage::CpuToGpu});
    BindGroup group = device.createBindGroup(
        {.layout = layout,
         .resources = {
             {.binding = 0, .resource = {.type = ResourceBindingType::UniformBuffer, .buffer = uniforms}}}});
    ASSERT_TRUE(group.isValid());
    // The group records the pool its set came from. This single set fits the pool fetched at the
    // start, so the two must be the same.
    EXPECT_EQ(manager()->getBindGroup(group)->descriptorPool, updateAfterBind);
}

TEST_F(ResourceManagerTest, SynchronisationObjects) {
    // Both starting states are checked because waiting on a fence that wrongly starts unsignalled,
    // with no work submitted to signal it, would never finish.
    Fence signalled = device.createFence({.createSignalled = true});
    Fence unsignalled = device.createFence();
    EXPECT_EQ(signalled.status(), FenceStatus::Signalled);
    EXPECT_EQ(unsignalled.status(), FenceStatus::Unsignalled);
    // Only the reset changes the state here. No work is submitted that could signal the fence
    // again.
    signalled.reset();
    EXPECT_EQ(signalled.status(), FenceStatus::Unsignalled);
    GpuSemaphore semaphore = device.createGpuSemaphore();
    EXPECT_TRUE(semaphore.isValid());
    // lavapipe cannot export semaphores as descriptors: the request is refused.
    GpuSemaphore exported = device.createGpuSemaphore(
        {.externalSemaphoreHandleType = ExternalSemaphoreHandleTypeFlagBits::OpaqueFD});
    EXPECT_FALSE(exported.isValid());
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "Error when creating semaphore"), 1u);
    LogCapture::instance().take();
}
