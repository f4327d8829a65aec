/*
 * Records render passes through the public command recorder, runs them on a Vulkan device and
 * checks both the pixels and the backend objects behind the handles. The usual path is a target
 * from createTarget, a pass described by passOptions, then readLayers after the pass has ended,
 * and pixels once the submission has completed. Several tests also look into the device's render
 * pass and framebuffer caches, to see what is shared, kept apart or removed. The misuse tests
 * provoke errors on purpose, count them in LogCapture and empty it afterwards.
 */
#include "TarnGpu/vulkan/vulkan_render_pass_command_recorder.h"
#include "gpu_test_support.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <unordered_map>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {

// Width and height differ, so swapping them would not go unnoticed in sizes and pixel positions.
// One layer holds 64 * 32 = 2048 pixels.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;

using gpu_test::kBlue;
using gpu_test::kGreen;
using gpu_test::kRed;
using gpu_test::Rgba;

// Adds target creation, pass options and readback to the device, queue and submission helpers of
// the base fixture. Tests that count cache entries rely on the device's caches being empty when
// they start.
class RenderPassTest : public gpu_test::GpuTest {
protected:
    // The transfer source usage is what lets readLayers copy the target; without it the copy would
    // be invalid. With more than one layer, a test picks the view type and range itself.
    Texture createTarget(uint32_t layers, Format format = Format::R8G8B8A8_UNORM) {
        return device.createTexture(
            {.format = format,
             .extent = {kWidth, kHeight, 1},
             .arrayLayers = layers,
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
    }

    // Describes one colour attachment that ends in TransferSrcOptimal, the layout readLayers
    // expects. No load operation is set here, so the tests that look for the clear colour rely on
    // the default being a clear. A viewCount of 1 means an ordinary pass without multiview.
    static RenderPassCommandRecorderOptions passOptions(const Handle<TextureView_t>& view, Rgba clear,
                                                        uint32_t viewCount = 1) {
        // The clear value is given in floats from 0 to 1: a channel of 255 becomes 1.0, which an
        // 8-bit UNORM target stores as 255 again, so the pixels can be compared exactly.
        return {
            .colorAttachments = {{.view = view,
                                  .clearValue = ColorClearValue::fromFloats(
                                      clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f),
                                  .finalLayout = TextureLayout::TransferSrcOptimal}},
            .viewCount = viewCount};
    }

    // Records a copy of every layer of `texture` into `staging`, layer after
    // layer; pixels() reads them once the commands have run.
    void readLayers(CommandRecorder& recorder, const Texture& texture, uint32_t layers, Buffer& staging) {
        // Both layouts are the same because the pass has already moved the image to
        // TransferSrcOptimal. The barrier is here for its memory dependency: it makes the
        // attachment writes visible to the copy that follows. It must be recorded outside a pass.
        recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::ColorAttachmentOutputBit,
                                       .srcMask = AccessFlagBit::ColorAttachmentWriteBit,
                                       .dstStages = PipelineStageFlagBit::TransferBit,
                                       .dstMask = AccessFlagBit::TransferReadBit,
                                       .oldLayout = TextureLayout::TransferSrcOptimal,
                                       .newLayout = TextureLayout::TransferSrcOptimal,
                                       .texture = texture,
                                       .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
        // No offset or row length is given, so the layers land in the buffer tightly packed: layer
        // 1 starts right after the 2048 pixels of layer 0. pixels() and at() count on this
        // arrangement.
        recorder.copyTextureToBuffer({.srcTexture = texture,
                                      .dstBuffer = staging,
                                      .regions = {{.textureSubResource = {.layerCount = layers},
                                                   .textureExtent = {kWidth, kHeight, 1}}}});
    }

    // Call it after the wait for the submission; before that the copy may not have filled the
    // buffer. `layers` must not exceed the count the staging buffer was created with.
    static std::vector<Rgba> pixels(Buffer& staging, uint32_t layers) {
        return gpu_test::readPixels(staging, size_t(kWidth) * kHeight * layers);
    }

    static Rgba at(const std::vector<Rgba>& image, uint32_t layer, uint32_t x, uint32_t y) {
        return gpu_test::pixelAt(image, kWidth, kHeight, layer, x, y);
    }

    // Four bytes per pixel fit the 8-bit RGBA and BGRA targets used here: one layer takes 64 * 32
    // * 4 = 8192 bytes, two take 16384. GpuToCpu memory lets the test read the result.
    Buffer createStaging(uint32_t layers) {
        return device.createBuffer({.size = uint64_t(kWidth) * kHeight * 4 * layers,
                                    .usage = BufferUsageFlagBits::TransferDstBit,
                                    .memoryUsage = MemoryUsage::GpuToCpu});
    }
};

} // namespace

// In Vulkan the clear colour is passed when a render pass begins and is not part of the render
// pass object. A cache key that included it would create a new object for each colour.
TEST_F(RenderPassTest, EqualAttachmentsReuseRenderPassAndFramebufferWhateverTheClearColour) {
    Texture target = createTarget(1);
    TextureView view = target.createView();
    Buffer staging = createStaging(1);
    Handle<RenderPass_t> firstPass;
    Handle<Framebuffer_t> firstFramebuffer;

    // Red twice covers the plain repeat; green then changes nothing but the clear colour.
    const Rgba clears[] = {kRed, kRed, kGreen};
    for (const Rgba clear : clears) {
        submitAndWait([&](CommandRecorder& recorder) {
            RenderPassCommandRecorder pass = recorder.beginRenderPass(passOptions(view, clear));
            // Inside the lambda a failed ASSERT leaves the lambda, not the test, so the checks
            // after the submission still run.
            ASSERT_TRUE(pass.isValid());
            const VulkanRenderPassCommandRecorder* backend = manager()->getRenderPassCommandRecorder(pass);
            if (!firstPass.isValid()) {
                // The first round stores the handles, and all three rounds, the first included,
                // compare with them.
                firstPass = backend->renderPass;
                firstFramebuffer = backend->framebuffer;
            }
            EXPECT_EQ(backend->renderPass, firstPass);
            EXPECT_EQ(backend->framebuffer, firstFramebuffer);
            pass.end();
            readLayers(recorder, target, 1, staging);
        });
        // The clear colour still reaches the pixels although the pass is shared.
        EXPECT_EQ(at(pixels(staging, 1), 0, kWidth / 2, kHeight / 2), clear);
    }
    // Equal handles alone would not show a surplus entry, so the cache sizes are checked too:
    // three passes, one entry in each.
    EXPECT_EQ(vulkanDevice()->renderPasses.size(), 1u);
    EXPECT_EQ(vulkanDevice()->framebuffers.size(), 1u);
}

// The format belongs to the render pass itself, so passes that agree in everything else must still
// not share one.
TEST_F(RenderPassTest, DifferentFormatsGetDifferentRenderPasses) {
    Texture rgba = createTarget(1, Format::R8G8B8A8_UNORM);
    Texture bgra = createTarget(1, Format::B8G8R8A8_UNORM);
    TextureView rgbaView = rgba.createView();
    TextureView bgraView = bgra.createView();
    submitAndWait([&](CommandRecorder& recorder) {
        // Two passes may follow each other in one recorder as long as the first has ended before
        // the second begins.
        auto first = recorder.beginRenderPass(passOptions(rgbaView, kRed));
        first.end();
        auto second = recorder.beginRenderPass(passOptions(bgraView, kRed));
        second.end();
        // The ended recorders can still be looked up, because `first` and `second` are alive until
        // the lambda returns.
        EXPECT_NE(manager()->getRenderPassCommandRecorder(first)->renderPass,
                  manager()->getRenderPassCommandRecorder(second)->renderPass);
    });
    EXPECT_EQ(vulkanDevice()->renderPasses.size(), 2u);
}

// Vulkan finds clear values by attachment index, so an attachment that is loaded still takes up a
// slot. If the list held just the cleared ones, blue would sit at index 0 and attachment 1 would
// read beyond it.
TEST_F(RenderPassTest, ClearValuesFollowAttachmentOrderWhenOnlySomeAreCleared) {
    Texture kept = createTarget(1);
    Texture cleared = createTarget(1);
    TextureView keptView = kept.createView();
    TextureView clearedView = cleared.createView();
    Buffer staging = createStaging(1);
    // Give the first target known contents.
    submitAndWait([&](CommandRecorder& recorder) {
        // The pass draws nothing: the clear happens as the attachment is loaded, so beginning and
        // ending the pass is enough to fill the target.
        auto pass = recorder.beginRenderPass(passOptions(keptView, kGreen));
        pass.end();
    });
    submitAndWait([&](CommandRecorder& recorder) {
        // Red has no effect on this attachment once its operation is Load, but it would show up in
        // the second target if the clear values were mixed up.
        auto options = passOptions(keptView, kRed);
        options.colorAttachments[0].loadOperation = AttachmentLoadOperation::Load;
        // Loading keeps the old contents only if the initial layout is the one the image is really
        // in, here the final layout of the first pass. With Undefined, Vulkan may discard them.
        options.colorAttachments[0].initialLayout = TextureLayout::TransferSrcOptimal;
        options.colorAttachments.push_back(passOptions(clearedView, kBlue).colorAttachments[0]);
        auto pass = recorder.beginRenderPass(options);
        pass.end();
        readLayers(recorder, cleared, 1, staging);
    });
    EXPECT_EQ(at(pixels(staging, 1), 0, 1, 1), kBlue)
        << "the second attachment's clear colour must be its own";
}

// One draw call runs once per view, and each view writes to the array layer with its own index.
// Reading back both layers shows that the shaders saw two different views.
TEST_F(RenderPassTest, MultiviewDrawsBothEyesIntoTheirLayersInOnePass) {
    constexpr uint32_t kViews = 2;
    Texture target = createTarget(kViews);
    // An array view is needed so that a single attachment holds the layers of both eyes.
    TextureView view = target.createView({.viewType = ViewType::ViewType2DArray});
    Buffer staging = createStaging(kViews);
    ShaderModule vertex = device.createShaderModule(gpu_test::loadSpirv("multiview.vert"));
    ShaderModule fragment = device.createShaderModule(gpu_test::loadSpirv("multiview.frag"));
    ASSERT_TRUE(vertex.isValid());
    ASSERT_TRUE(fragment.isValid());
    PipelineLayout layout = device.createPipelineLayout();
    // The pipeline's format and view count must match those of the pass, since Vulkan requires
    // compatible render passes, view masks included. No vertex input is described, so the vertex
    // shader makes its own positions, and without culling their winding does not matter.
    GraphicsPipeline pipeline = device.createGraphicsPipeline(
        {.shaderStages = {{.shaderModule = vertex, .stage = ShaderStageFlagBits::VertexBit},
                          {.shaderModule = fragment, .stage = ShaderStageFlagBits::FragmentBit}},
         .layout = layout,
         .renderTargets = {{.format = Format::R8G8B8A8_UNORM}},
         .primitive = {.cullMode = CullModeFlagBits::None},
         .viewCount = kViews});
    ASSERT_TRUE(pipeline.isValid());

    submitAndWait([&](CommandRecorder& recorder) {
        auto pass = recorder.beginRenderPass(passOptions(view, kBlue, kViews));
        ASSERT_TRUE(pass.isValid());
        const auto* backend = manager()->getRenderPassCommandRecorder(pass);
        // One bit per view: two views give bits 0 and 1, so the mask is 0b11.
        EXPECT_EQ(manager()->getRenderPass(backend->renderPass)->viewMask, 0b11u);
        EXPECT_EQ(manager()->getFramebuffer(backend->framebuffer)->layers, 1u)
            << "with multiview the view mask, not the framebuffer, addresses the layers";
        pass.setPipeline(pipeline);
        // Viewport and scissor cover the whole target, so that each eye fills just one half is the
        // work of the shaders.
        pass.setViewport({.width = float(kWidth), .height = float(kHeight)});
        pass.setScissor({.extent = {kWidth, kHeight}});
        pass.draw(DrawCommand{.vertexCount = 6});
        pass.end();
        readLayers(recorder, target, kViews, staging);
    });

    const auto image = pixels(staging, kViews);
    // Left eye: its half in red, the rest cleared. Right eye: the other half in green.
    for (uint32_t y : {1u, kHeight / 2, kHeight - 2}) {
        EXPECT_EQ(at(image, 0, kWidth / 4, y), kRed) << "layer 0, y " << y;
        EXPECT_EQ(at(image, 0, 3 * kWidth / 4, y), kBlue) << "layer 0, y " << y;
        EXPECT_EQ(at(image, 1, kWidth / 4, y), kBlue) << "layer 1, y " << y;
        EXPECT_EQ(at(image, 1, 3 * kWidth / 4, y), kGreen) << "layer 1, y " << y;
    }
}

// The counterpart of the multiview test: the same kind of two-layer view, but now the
// framebuffer's layer count decides what the clear reaches.
TEST_F(RenderPassTest, WithoutMultiviewTheFramebufferSpansTheTexturesLayers) {
    Texture target = createTarget(2);
    TextureView view = target.createView({.viewType = ViewType::ViewType2DArray});
    Buffer staging = createStaging(2);
    submitAndWait([&](CommandRecorder& recorder) {
        auto pass = recorder.beginRenderPass(passOptions(view, kRed));
        const auto* backend = manager()->getRenderPassCommandRecorder(pass);
        // A single view gives a mask of 0, which means no multiview; a mask of 0b1 would be
        // multiview with one view and would confine the pass to layer 0.
        EXPECT_EQ(manager()->getRenderPass(backend->renderPass)->viewMask, 0u);
        EXPECT_EQ(manager()->getFramebuffer(backend->framebuffer)->layers, 2u);
        pass.end();
        readLayers(recorder, target, 2, staging);
    });
    // The clear reaches every layer the framebuffer spans.
    const auto image = pixels(staging, 2);
    for (uint32_t layer : {0u, 1u})
        EXPECT_EQ(at(image, layer, kWidth / 2, kHeight / 2), kRed) << "layer " << layer;
}

// The layer count has to come from the view and not from the texture behind it. Vulkan does not
// allow a framebuffer with more layers than its attachment views have.
TEST_F(RenderPassTest, AOneLayerViewOfALayeredTextureGetsAOneLayerFramebuffer) {
    Texture target = createTarget(2);
    // Starts at layer 1 and holds one layer, so taking the texture's count of 2 would give the
    // wrong framebuffer.
    TextureView secondLayer = target.createView({.range = {.baseArrayLayer = 1, .layerCount = 1}});
    submitAndWait([&](CommandRecorder& recorder) {
        auto pass = recorder.beginRenderPass(passOptions(secondLayer, kRed));
        ASSERT_TRUE(pass.isValid());
        EXPECT_EQ(
            manager()->getFramebuffer(manager()->getRenderPassCommandRecorder(pass)->framebuffer)->layers,
            1u);
        pass.end();
    });
}

// A default-constructed handle refers to no view. The refusal must leave the surrounding recorder
// usable, since submitAndWait still finishes and submits it with nothing recorded.
TEST_F(RenderPassTest, InvalidViewIsReportedAndYieldsNoRecorder) {
    submitAndWait([&](CommandRecorder& recorder) {
        auto pass = recorder.beginRenderPass(passOptions(Handle<TextureView_t>{}, kRed));
        EXPECT_FALSE(pass.isValid());
    });
    EXPECT_EQ(
        LogCapture::instance().count(spdlog::level::err, "Invalid texture view when creating render pass"),
        1u);
    // Removes the expected error, so that it is not left in the capture when the test ends.
    LogCapture::instance().take();
}

TEST_F(RenderPassTest, TwoPassesOverOneDepthTargetAreOrderedAgainstEachOther) {
    // Each pass clears and writes the same depth image; without the pass's
    // own dependencies the second clear races the first pass's writes.
    Texture target = createTarget(1);
    TextureView view = target.createView();
    Texture depth = device.createTexture({.format = Format::D32_SFLOAT,
                                          .extent = {kWidth, kHeight, 1},
                                          .usage = TextureUsageFlagBits::DepthStencilAttachmentBit});
    TextureView depthView = depth.createView();
    Buffer staging = createStaging(1);
    submitAndWait([&](CommandRecorder& recorder) {
        // No barrier is recorded between the two passes, so their order over the shared images
        // rests on what the passes themselves declare.
        for (const Rgba clear : {kRed, kGreen}) {
            auto options = passOptions(view, clear);
            // Starting from Undefined gives up the old depth values, but the change of layout
            // still counts as a write to the image. The second pass must therefore wait for the
            // first even though it reads nothing from it.
            options.depthStencilAttachment = {.view = depthView,
                                              .initialLayout = TextureLayout::Undefined,
                                              .finalLayout = TextureLayout::DepthStencilAttachmentOptimal};
            auto pass = recorder.beginRenderPass(options);
            ASSERT_TRUE(pass.isValid());
            pass.end();
        }
        readLayers(recorder, target, 1, staging);
    });
    // Green belongs to the second pass; red here would mean that the first one had the last word.
    EXPECT_EQ(at(pixels(staging, 1), 0, 3, 3), kGreen);
}

// A depth resolve needs samples and a resolve mode; without either a resolve
// view is left out (the validation layer, whose messages fail the test, would
// refuse the subpass) and the pass still clears.
TEST_F(RenderPassTest, ADepthResolveIsLeftOutWhereItIsNotValid) {
    Texture depth = device.createTexture({.format = Format::D32_SFLOAT,
                                          .extent = {kWidth, kHeight, 1},
                                          .usage = TextureUsageFlagBits::DepthStencilAttachmentBit});
    Texture resolved = device.createTexture({.format = Format::D32_SFLOAT,
                                             .extent = {kWidth, kHeight, 1},
                                             .usage = TextureUsageFlagBits::DepthStencilAttachmentBit});
    TextureView depthView = depth.createView();
    TextureView resolvedView = resolved.createView();
    Texture target = createTarget(1);
    TextureView view = target.createView();
    Buffer staging = createStaging(1);
    // The depth image is single-sampled in both rounds. The first round has no resolve mode
    // either, while the second names one, so there the missing samples alone must be enough to
    // leave the view out.
    for (const ResolveModeFlagBits mode : {ResolveModeFlagBits::None, ResolveModeFlagBits::SampleZero}) {
        submitAndWait([&](CommandRecorder& recorder) {
            auto options = passOptions(view, kGreen);
            options.depthStencilAttachment = {.view = depthView,
                                              .resolveView = resolvedView,
                                              .initialLayout = TextureLayout::Undefined,
                                              .finalLayout = TextureLayout::DepthStencilAttachmentOptimal,
                                              .resolveFinalLayout =
                                                  TextureLayout::DepthStencilAttachmentOptimal,
                                              .depthResolveMode = mode};
            auto pass = recorder.beginRenderPass(options);
            ASSERT_TRUE(pass.isValid());
            pass.end();
            readLayers(recorder, target, 1, staging);
        });
        EXPECT_EQ(
            LogCapture::instance().count(spdlog::level::warn, "The depth-stencil resolve view is not used"),
            1u);
        // Emptied in each round because the next one again expects exactly one warning; otherwise
        // it would count two.
        LogCapture::instance().take();
        EXPECT_EQ(at(pixels(staging, 1), 0, 3, 3), kGreen);
    }
}

// After a resolve the multisampled image is usually no longer needed, so its contents may be
// thrown away. The resolved pixels must be the same in both cases; the difference shows in the
// cached render pass description.
TEST_F(RenderPassTest, AResolvedAttachmentKeepsItsSamplesOnlyWhenAsked) {
    // createTarget has no sample count, so the four-sample image is made here. The resolve goes
    // into an ordinary single-sampled target, which readLayers can copy.
    Texture samples = device.createTexture(
        {.format = Format::R8G8B8A8_UNORM,
         .extent = {kWidth, kHeight, 1},
         .samples = SampleCountFlagBits::Samples4Bit,
         .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
    TextureView samplesView = samples.createView();
    Texture resolved = createTarget(1);
    TextureView resolvedView = resolved.createView();
    Buffer staging = createStaging(1);

    struct Case {
        bool keep;
        AttachmentStoreOperation store;
        TextureLayout finalLayout;
    };
    // Kept: the caller's store operation and final layout hold for the samples too.
    const Case cases[] = {{false, AttachmentStoreOperation::DontCare, TextureLayout::ColorAttachmentOptimal},
                          {true, AttachmentStoreOperation::Store, TextureLayout::TransferSrcOptimal}};
    for (const Case& c : cases) {
        submitAndWait([&](CommandRecorder& recorder) {
            auto options = passOptions(samplesView, kBlue);
            // The pass has to state the same sample count as the attachment's image.
            options.samples = SampleCountFlagBits::Samples4Bit;
            options.colorAttachments[0].resolveView = resolvedView;
            options.colorAttachments[0].resolveFinalLayout = TextureLayout::TransferSrcOptimal;
            options.colorAttachments[0].keepMultisampled = c.keep;
            auto pass = recorder.beginRenderPass(options);
            ASSERT_TRUE(pass.isValid());
            pass.end();
            readLayers(recorder, resolved, 1, staging);
        });
        // All four samples hold the same blue, so resolving them gives exactly blue again.
        EXPECT_EQ(at(pixels(staging, 1), 0, 5, 5), kBlue) << "keep " << c.keep;
        bool found = false;
        // The cache still holds the first case's render pass when the second case runs, so the
        // entry is picked by its store operation. `found` keeps the test from passing when no
        // entry matches.
        for (const auto& [description, renderPass] : vulkanDevice()->renderPasses) {
            if (description.colors.at(0).store != c.store)
                continue;
            found = true;
            EXPECT_EQ(description.colors[0].finalLayout, c.finalLayout) << "keep " << c.keep;
            EXPECT_EQ(description.colors[0].resolveFinalLayout, TextureLayout::TransferSrcOptimal);
            // The resolve overwrites the whole target, so its former contents need not be
            // preserved.
            EXPECT_EQ(description.colors[0].resolveInitialLayout, TextureLayout::Undefined);
        }
        EXPECT_TRUE(found) << "keep " << c.keep;
    }
}

TEST_F(RenderPassTest, RecreatedTargetsLeaveNoFramebufferOverDeletedViews) {
    // What a window resize does to the swapchain's images, fifty times over.
    std::vector<Handle<TextureView_t>> deletedViews;
    for (int i = 0; i < 50; ++i) {
        // Texture and view are destroyed at the end of each round. submitAndWait has returned by
        // then, so the GPU has finished with them.
        Texture target = createTarget(1);
        TextureView view = target.createView();
        submitAndWait([&](CommandRecorder& recorder) {
            auto pass = recorder.beginRenderPass(passOptions(view, kRed));
            ASSERT_TRUE(pass.isValid());
            pass.end();
        });
        deletedViews.push_back(view.handle());
    }
    // Framebuffers are cached by their views, so destroying a view must also remove its entries.
    // Otherwise fifty rounds would leave up to fifty framebuffers that refer to destroyed views.
    EXPECT_TRUE(vulkanDevice()->framebuffers.empty());
    // There is nothing to visit when the cache is empty; if the check above fails, this loop tells
    // whether the leftovers name a deleted view.
    for (const auto& [key, framebuffer] : vulkanDevice()->framebuffers)
        for (const auto& view : deletedViews)
            EXPECT_EQ(std::count(key.attachments.begin(), key.attachments.end(), view), 0);
    EXPECT_EQ(vulkanDevice()->renderPasses.size(), 1u) << "render passes do not depend on the views";
}

// Misuse of passes and recorders is refused with one error and records
// nothing invalid: the recorder still finishes, the commands run clean under
// validation and the pass's clear reaches the target.
struct PassMisuse {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    const char* error;
    // Receives an open pass with its recorder and view, and must cause exactly one error. The
    // cases therefore close or drop the pass themselves before they return.
    std::function<void(Device&, CommandRecorder&, RenderPassCommandRecorder&, const Handle<TextureView_t>&)>
        misuse;
};

// GoogleTest finds this function through the parameter's namespace; without it the parameter would
// be printed as raw bytes in failure messages.
void PrintTo(const PassMisuse& misuse, std::ostream* out) {
    *out << misuse.name;
}

class PassMisuseTest : public RenderPassTest, public ::testing::WithParamInterface<PassMisuse> {};

TEST_P(PassMisuseTest, IsRefusedWithOneErrorAndLeavesTheRecordingValid) {
    Texture target = createTarget(1);
    TextureView view = target.createView();
    Buffer staging = createStaging(1);
    CommandRecorder recorder = device.createCommandRecorder();
    RenderPassCommandRecorder pass = recorder.beginRenderPass(passOptions(view, kGreen));
    ASSERT_TRUE(pass.isValid());
    // Starts the count at zero right before the misuse, so nothing from the setup is included.
    LogCapture::instance().take();

    GetParam().misuse(device, recorder, pass, view);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, GetParam().error), 1u);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, ""), 1u);
    LogCapture::instance().take();

    pass = {}; // ended by the case, or ended now with its own error
    LogCapture::instance().take();
    // Copies are not allowed inside a render pass, so the pass has to be closed by now.
    readLayers(recorder, target, 1, staging);
    // Must succeed even when the case has already tried to finish this recorder: a refused call
    // may not use it up.
    CommandBuffer commands = recorder.finish();
    ASSERT_TRUE(commands.isValid());
    Fence fence = device.createFence();
    ASSERT_EQ(queue.submit({.commandBuffers = {commands}, .signalFence = fence}), GpuResult::Success);
    // The staging buffer may be read only after this wait, and `commands` must stay alive until
    // the GPU is done with it.
    fence.wait();
    EXPECT_EQ(at(pixels(staging, 1), 0, kWidth / 2, kHeight / 2), kGreen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassMisuseTest,
    ::testing::Values(
        PassMisuse{
            "EndedTwice", "A render pass was ended twice",
            [](Device&, CommandRecorder&, RenderPassCommandRecorder& pass, const Handle<TextureView_t>&) {
                pass.end();
                pass.end();
            }},
        PassMisuse{
            "DrawAfterEnd", "draw called on a render pass that has ended",
            [](Device&, CommandRecorder&, RenderPassCommandRecorder& pass, const Handle<TextureView_t>&) {
                pass.end();
                // A draw outside a pass would be invalid in Vulkan, so it must be dropped and not
                // recorded.
                pass.draw(DrawCommand{.vertexCount = 3});
            }},
        PassMisuse{"DroppedWithoutEnd", "A render pass was dropped without end(); it is ended now",
                   [](Device&, CommandRecorder&, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) { pass = {}; }},
        PassMisuse{"RenderPassInsideAnother", "Cannot begin a pass while another pass is open",
                   [](Device&, CommandRecorder& recorder, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>& view) {
                       // The refused pass must not disturb the open one, which is then ended
                       // without a further error.
                       EXPECT_FALSE(
                           recorder.beginRenderPass({.colorAttachments = {{.view = view}}}).isValid());
                       pass.end();
                   }},
        PassMisuse{"ComputePassInsideARenderPass", "Cannot begin a pass while another pass is open",
                   [](Device&, CommandRecorder& recorder, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) {
                       EXPECT_FALSE(recorder.beginComputePass().isValid());
                       pass.end();
                   }},
        PassMisuse{"FinishInsideAPass", "Cannot finish a command recorder while a pass is open",
                   [](Device&, CommandRecorder& recorder, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) {
                       EXPECT_FALSE(recorder.finish().isValid());
                       pass.end();
                   }},
        PassMisuse{"TimestampsBegunInsideAPass", "Cannot begin timestamp recording inside a render pass",
                   [](Device&, CommandRecorder& recorder, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) {
                       // Queries must be reset before they are written, and Vulkan does not allow
                       // a recorded reset inside a render pass.
                       EXPECT_FALSE(recorder.beginTimestampRecording(2).isValid());
                       pass.end();
                   }},
        // A finished recorder's buffer may already be on the GPU: another
        // recorder, finished beside the open pass, takes nothing more.
        PassMisuse{"CommandAfterFinish", "clearBuffer called on a command recorder that has finished",
                   [](Device& device, CommandRecorder&, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) {
                       Buffer buffer = device.createBuffer({.size = 16,
                                                            .usage = BufferUsageFlagBits::TransferDstBit,
                                                            .memoryUsage = MemoryUsage::GpuOnly});
                       // Uses a recorder of its own, because the one under test must still be able
                       // to finish after the case returns.
                       CommandRecorder finished = device.createCommandRecorder();
                       CommandBuffer commands = finished.finish();
                       ASSERT_TRUE(commands.isValid());
                       finished.clearBuffer({.dstBuffer = buffer});
                       pass.end();
                   }},
        PassMisuse{"TimestampsBegunAfterFinish",
                   "Cannot begin timestamp recording on a command recorder that has finished",
                   [](Device& device, CommandRecorder&, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) {
                       CommandRecorder finished = device.createCommandRecorder();
                       CommandBuffer commands = finished.finish();
                       ASSERT_TRUE(commands.isValid());
                       EXPECT_FALSE(finished.beginTimestampRecording(2).isValid());
                       pass.end();
                   }},
        PassMisuse{"TimestampAfterFinish",
                   "writeTimestamp called on timestamps whose command recorder has finished",
                   [](Device& device, CommandRecorder&, RenderPassCommandRecorder& pass,
                      const Handle<TextureView_t>&) {
                       CommandRecorder finished = device.createCommandRecorder();
                       // Begun before the recorder finishes, so it is valid, and the later write
                       // is what gets refused.
                       TimestampQueryRecorder timestamps = finished.beginTimestampRecording(2);
                       ASSERT_TRUE(timestamps.isValid());
                       CommandBuffer commands = finished.finish();
                       ASSERT_TRUE(commands.isValid());
                       timestamps.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit);
                       pass.end();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers two questions of ownership: finish() hands the command buffer to its caller, so it can
// work once per recorder, and a pass must notice when the recorder it came from no longer exists.
TEST_F(RenderPassTest, FinishTwiceIsRefusedAndAPassOutlivingItsRecorderRecordsNothing) {
    Texture target = createTarget(1);
    TextureView view = target.createView();
    {
        CommandRecorder recorder = device.createCommandRecorder();
        CommandBuffer commands = recorder.finish();
        ASSERT_TRUE(commands.isValid());
        LogCapture::instance().take();
        // A second owner of the same command buffer would free it twice.
        EXPECT_FALSE(recorder.finish().isValid());
        EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "A command recorder was finished twice"),
                  1u);
        // The refused second finish must leave the buffer handed out by the first one intact.
        EXPECT_NE(manager()->getCommandBuffer(commands), nullptr);
    }

    // Declared outside the block so that it outlives the recorder it is assigned from.
    RenderPassCommandRecorder orphan;
    {
        CommandRecorder recorder = device.createCommandRecorder();
        orphan = recorder.beginRenderPass(passOptions(view, kRed));
        ASSERT_TRUE(orphan.isValid());
    } // the recorder and its command buffer are gone
    LogCapture::instance().take();
    orphan.draw(DrawCommand{.vertexCount = 3});
    orphan.end();
    // One error from draw and one from end: each call has to check for itself before it touches a
    // command buffer that no longer exists.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "whose command recorder is gone"), 2u);
    orphan = {};
    LogCapture::instance().take();
}

// Inside a multiview pass one write fills a query per view; the recorder
// counts them so, and reads them back as that many values.
TEST_F(RenderPassTest, ATimestampInsideAMultiviewPassFillsOneQueryPerView) {
    constexpr uint32_t kViews = 2;
    Texture target = createTarget(kViews);
    TextureView view = target.createView({.viewType = ViewType::ViewType2DArray});
    CommandRecorder recorder = device.createCommandRecorder();
    // Three queries are just enough: one for the write before the pass and two for the write
    // inside it, one per view.
    TimestampQueryRecorder timestamps = recorder.beginTimestampRecording(3);
    ASSERT_TRUE(timestamps.isValid());
    // Recorded before the pass begins, so it takes a single query whatever the view count is.
    timestamps.writeTimestamp(PipelineStageFlagBit::TopOfPipeBit);
    auto pass = recorder.beginRenderPass(passOptions(view, kBlue, kViews));
    ASSERT_TRUE(pass.isValid());
    timestamps.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    // 1 + 2 = 3 queries are used now. Counting calls instead would give 2, and the next write
    // would land on a query that the second view already owns.
    EXPECT_EQ(manager()->getTimestampQueryRecorder(timestamps)->written, 1u + kViews);
    LogCapture::instance().take();
    // Full now: an overwrite needs a reset, which a render pass does not allow.
    timestamps.writeTimestamp(PipelineStageFlagBit::BottomOfPipeBit);
    timestamps.reset();
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err,
                                           "Cannot overwrite a timestamp query inside a render pass"),
              1u);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err,
                                           "Cannot reset timestamp queries inside a render pass"),
              1u);
    LogCapture::instance().take();
    pass.end();
    CommandBuffer commands = recorder.finish();
    Fence fence = device.createFence();
    ASSERT_EQ(queue.submit({.commandBuffers = {commands}, .signalFence = fence}), GpuResult::Success);
    fence.wait();

    // Read after the fence wait, when the GPU has run the writes. The refused calls must not have
    // changed the count, so there are still three results.
    const auto results = timestamps.queryResults();
    ASSERT_EQ(results.size(), 1u + kViews);
    EXPECT_TRUE(results[0].has_value());
    EXPECT_TRUE(results[1].has_value()) << "the first view's query holds the timestamp";
    // The other views' queries hold zero; lavapipe leaves them unavailable,
    // and an unavailable query must come back as not ready, never as a value.
    EXPECT_TRUE(!results[2].has_value() || *results[2] == 0u);
}

TEST(RenderPassCacheKeys, KeysThatHashAlikeStillCompareByTheirContents) {
    // The caches find entries by hash; equal hashes must not be enough.
    struct Collide {
        // Puts all keys into one bucket, so that equality alone can tell them apart.
        size_t operator()(const FramebufferKey&) const { return 1; }
        size_t operator()(const RenderPassDescription&) const { return 1; }
    };
    // The pool is here just to hand out two distinct handles; the numbers stored in it do not
    // matter.
    Pool<int, TextureView_t> views;
    const Handle<TextureView_t> first = views.emplace(1);
    const Handle<TextureView_t> second = views.emplace(2);
    std::unordered_map<FramebufferKey, int, Collide> framebuffers;
    framebuffers[{.attachments = {first}, .width = 4, .height = 4}] = 1;
    // Differs from the first key in its attachment alone. If equality ignored the attachments,
    // this would overwrite the first entry and the size would be 1.
    framebuffers[{.attachments = {second}, .width = 4, .height = 4}] = 2;
    EXPECT_EQ(framebuffers.size(), 2u);

    std::unordered_map<RenderPassDescription, int, Collide> renderPasses;
    RenderPassDescription cleared;
    cleared.colors.push_back({.format = Format::R8G8B8A8_UNORM});
    RenderPassDescription loaded = cleared;
    // The load operation is the one difference between the two descriptions; sharing a pass here
    // would clear an image that should be loaded.
    loaded.colors[0].load = AttachmentLoadOperation::Load;
    renderPasses[cleared] = 1;
    renderPasses[loaded] = 2;
    EXPECT_EQ(renderPasses.size(), 2u);
    // Shows that the second insertion did not replace the first value with 2.
    EXPECT_EQ(renderPasses.at(cleared), 1);
}
