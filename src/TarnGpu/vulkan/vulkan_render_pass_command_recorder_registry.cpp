/*
 * Begins render passes on a command recorder and makes sure they are closed when their handle is
 * dropped. create() turns the options into a pass description, image views, clear values and a
 * framebuffer key, finds or builds the render pass and then the framebuffer in the device's two
 * caches, records the begin command and returns the object that records the pass. The views, clear
 * values and key follow the attachment order that the manager's createRenderPass sets up, so the
 * two have to change together. Failures return an empty handle before the begin command is
 * recorded, so they leave no pass open.
 */
#include "TarnGpu/vulkan/vulkan_render_pass_command_recorder_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TarnGpu {

namespace {

// Working storage for a single create() call. Image views, clear values and key attachments gain
// one entry per attachment in step, so the same index means the same attachment in all three.
struct RenderPassScratch {
    RenderPassDescription description;
    std::vector<VkImageView> imageViews;
    // Indexed by attachment number, so attachments that are not cleared need an entry too.
    std::vector<VkClearValue> clearValues;
    // Identifies the attachments by view handle, while imageViews holds the Vulkan objects used if
    // the framebuffer has to be built.
    FramebufferKey framebufferKey;

    // Back to a default description and key, keeping every vector's storage.
    void reset() {
        // The vector is moved out first because assigning a default description would discard its
        // storage. clear() then drops the elements but keeps the capacity, and the vector is moved
        // back. The key's attachments below get the same treatment.
        auto colors = std::move(description.colors);
        colors.clear();
        description = RenderPassDescription{};
        description.colors = std::move(colors);
        auto attachments = std::move(framebufferKey.attachments);
        attachments.clear();
        framebufferKey = FramebufferKey{};
        framebufferKey.attachments = std::move(attachments);
        imageViews.clear();
        clearValues.clear();
    }
};

} // namespace

// Works in three stages: collect the attachments, find or create the cached objects, record the
// begin command. Nothing reaches the command buffer until the first two have succeeded.
Handle<RenderPassCommandRecorder_t>
VulkanRenderPassCommandRecorderRegistry::create(const Handle<Device_t>& deviceHandle,
                                                const Handle<CommandRecorder_t>& commandRecorderHandle,
                                                const RenderPassCommandRecorderOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    VulkanCommandRecorder* commandRecorder = m_manager.getCommandRecorder(commandRecorderHandle);
    if (!device || !commandRecorder) {
        Logger::logger()->error("Could not find a valid command recorder");
        return {};
    }
    // Asked before other work is done, because Vulkan does not allow one render pass to begin
    // inside another.
    if (!commandRecorder->canBeginPass())
        return {};
    const bool multisampled = isMultisampled(options.samples);

    // Resolve the views: the description needs their formats, the
    // framebuffer their Vulkan objects, in attachment order.
    auto textureOf = [this](const Handle<TextureView_t>& viewHandle,
                            VulkanTextureView** view) -> VulkanTexture* {
        *view = m_manager.getTextureView(viewHandle);
        if (!*view) {
            Logger::logger()->error("Invalid texture view when creating render pass");
            return nullptr;
        }
        // The view has already been written to the caller's pointer by now, even if the texture
        // lookup fails, so callers test the returned texture and not the view.
        VulkanTexture* texture = m_manager.getTexture((*view)->texture);
        if (!texture)
            Logger::logger()->error("Invalid texture when creating render pass");
        return texture;
    };

    // A pass is begun every frame, and its description and framebuffer key
    // are only lookup keys once the caches hold them: built in storage kept
    // per thread, so a steady frame allocates nothing here.
    thread_local RenderPassScratch scratch;
    // Cleared at the start and not at the end, because a call that returns early leaves a
    // half-filled scratch behind.
    scratch.reset();
    RenderPassDescription& description = scratch.description;
    description.samples = options.samples;
    description.viewCount = options.viewCount;
    std::vector<VkImageView>& imageViews = scratch.imageViews;
    std::vector<VkClearValue>& clearValues = scratch.clearValues;
    FramebufferKey& framebufferKey = scratch.framebufferKey;
    // The first attachment sets the size and layer count of the framebuffer. The others are not
    // compared with it, and Vulkan requires them to be at least that large.
    const VulkanTexture* firstTexture = nullptr;
    const VulkanTextureView* firstView = nullptr;

    for (const auto& color : options.colorAttachments) {
        VulkanTextureView* view = nullptr;
        VulkanTexture* texture = textureOf(color.view, &view);
        if (!texture)
            return {};
        if (!firstTexture) {
            firstTexture = texture;
            firstView = view;
        }
        // Filled by position, so the order has to follow the members of Color. A multisampled pass
        // gives every colour a resolve; for a single-sampled one the two resolve layouts are
        // carried along unused.
        RenderPassDescription::Color described{texture->format,
                                               color.loadOperation,
                                               color.storeOperation,
                                               color.initialLayout,
                                               color.layout,
                                               color.finalLayout,
                                               multisampled,
                                               color.resolveInitialLayout,
                                               color.resolveFinalLayout};
        if (multisampled && !color.keepMultisampled) {
            // The resolve target carries the result; the samples themselves
            // are not needed after the pass, and the image stays ready for
            // the next one.
            described.store = AttachmentStoreOperation::DontCare;
            described.finalLayout = TextureLayout::ColorAttachmentOptimal;
        }
        description.colors.push_back(described);
        VkClearValue clear{};
        // Copies the raw bits of the four channels without converting them. Vulkan reads them as
        // float or integer depending on the attachment's format.
        std::memcpy(clear.color.uint32, color.clearValue.uint32.data(), sizeof(clear.color.uint32));
        imageViews.push_back(view->imageView);
        clearValues.push_back(clear);
        framebufferKey.attachments.push_back(color.view);
        if (multisampled) {
            VulkanTextureView* resolveView = nullptr;
            // Needed for each multisampled colour, also when keepMultisampled is set, because
            // createRenderPass adds a resolve attachment for each of them.
            if (!textureOf(color.resolveView, &resolveView))
                return {};
            imageViews.push_back(resolveView->imageView);
            // The resolve target is not cleared, so this entry is just filler. It keeps the
            // numbering intact: the second colour is attachment 2, and without the filler its
            // clear value would sit at index 1.
            clearValues.push_back(clear);
            framebufferKey.attachments.push_back(color.resolveView);
        }
    }

    const auto& depth = options.depthStencilAttachment;
    // Depth is optional: an invalid handle means a pass without it. A valid handle whose view or
    // texture cannot be found fails the whole call.
    if (depth.view.isValid()) {
        VulkanTextureView* view = nullptr;
        VulkanTexture* texture = textureOf(depth.view, &view);
        if (!texture)
            return {};
        if (!firstTexture) {
            firstTexture = texture;
            firstView = view;
        }
        description.hasDepth = true;
        description.depthFormat = texture->format;
        description.depthLoad = depth.depthLoadOperation;
        description.depthStore = depth.depthStoreOperation;
        description.stencilLoad = depth.stencilLoadOperation;
        description.stencilStore = depth.stencilStoreOperation;
        description.depthInitialLayout = depth.initialLayout;
        description.depthLayout = depth.layout;
        description.depthFinalLayout = depth.finalLayout;
        description.depthResolveMode = depth.depthResolveMode;
        description.stencilResolveMode = depth.stencilResolveMode;
        VkClearValue clear{};
        clear.depthStencil = {depth.depthClearValue, depth.stencilClearValue};
        imageViews.push_back(view->imageView);
        clearValues.push_back(clear);
        framebufferKey.attachments.push_back(depth.view);
        // A resolve view that cannot be used does not fail the pass. It is reported and left out,
        // and the pass runs without a depth resolve.
        const bool resolve =
            depth.resolveView.isValid() &&
            depthResolveIsValid(options.samples, depth.depthResolveMode, depth.stencilResolveMode);
        if (depth.resolveView.isValid() && !resolve)
            Logger::logger()->warn(
                "The depth-stencil resolve view is not used: a resolve needs more than one "
                "sample and a resolve mode");
        if (resolve) {
            VulkanTextureView* resolveView = nullptr;
            if (!textureOf(depth.resolveView, &resolveView))
                return {};
            description.hasDepthResolve = true;
            description.depthResolveInitialLayout = depth.resolveInitialLayout;
            description.depthResolveFinalLayout = depth.resolveFinalLayout;
            imageViews.push_back(resolveView->imageView);
            clearValues.push_back(clear);
            framebufferKey.attachments.push_back(depth.resolveView);
        }
    }
    // A pass with no attachments is refused, since there would be no texture to take the
    // framebuffer's size from.
    if (!firstTexture) {
        Logger::logger()->error("Invalid texture view when creating render pass");
        return {};
    }

    Handle<RenderPass_t> renderPass;
    // Clear values are not part of the description, so passes that differ in clear colour alone
    // share one render pass.
    if (const auto it = device->renderPasses.find(description); it != device->renderPasses.end()) {
        renderPass = it->second;
    } else {
        renderPass = m_manager.createRenderPass(deviceHandle, description);
        if (!renderPass.isValid()) {
            Logger::logger()->error("Unable to find or create a render pass");
            return {};
        }
        // Reached after a successful creation only, so a failed one is not cached and is tried
        // again by the next call.
        device->renderPasses.emplace(description, renderPass);
    }

    // Part of the key because a framebuffer is created against a particular render pass. It can be
    // filled in only now that the pass is known.
    framebufferKey.renderPass = renderPass;
    framebufferKey.width = firstTexture->extent.width;
    framebufferKey.height = firstTexture->extent.height;
    // With multiview the layers are addressed by the view mask. Without it the
    // framebuffer spans the texture's layers, but never more than the view
    // covers: a one-layer view of a layered texture gets a one-layer framebuffer.
    framebufferKey.layers =
        options.viewCount < 2 ? std::min(firstTexture->arrayLayers, firstView->layerCount) : 1;
    const VkExtent2D renderArea{framebufferKey.width, framebufferKey.height};
    Handle<Framebuffer_t> framebuffer;
    if (const auto it = device->framebuffers.find(framebufferKey); it != device->framebuffers.end()) {
        framebuffer = it->second;
    } else {
        framebuffer = m_manager.createFramebuffer(deviceHandle, renderPass, imageViews, framebufferKey.width,
                                                  framebufferKey.height, framebufferKey.layers);
        if (!framebuffer.isValid()) {
            Logger::logger()->error("Could not create or find a framebuffer");
            return {};
        }
        device->framebuffers.emplace(framebufferKey, framebuffer);
    }

    VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    // The result is used without a null check, so the device's caches must not keep the handle of
    // a deleted render pass or framebuffer.
    begin.renderPass = m_manager.getRenderPass(renderPass)->renderPass;
    begin.framebuffer = m_manager.getFramebuffer(framebuffer)->framebuffer;
    begin.renderArea = {{0, 0}, renderArea};
    begin.clearValueCount = uint32_t(clearValues.size());
    begin.pClearValues = clearValues.data();
    const VkCommandBuffer commandBuffer = commandRecorder->vkCommandBuffer();
    // INLINE means the pass's commands go straight into this command buffer, not into secondary
    // ones.
    vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);

    VulkanRenderPassCommandRecorder recorder;
    recorder.resourceManager = &m_manager;
    recorder.parent = commandRecorderHandle;
    recorder.device = deviceHandle;
    recorder.renderPass = renderPass;
    recorder.framebuffer = framebuffer;
    // Marked after the begin command, so that the earlier returns leave the recorder free. The
    // pass's end() sets it back to None.
    commandRecorder->openPass = VulkanCommandRecorder::OpenPass::Render;
    // A view count of 0 is stored as 1, so it reads the same as an ordinary single-view pass.
    commandRecorder->openViewCount = std::max(options.viewCount, 1u);
    return emplace(std::move(recorder));
}

void VulkanRenderPassCommandRecorderRegistry::deleteObject(
    const Handle<RenderPassCommandRecorder_t>& handle) {
    // Left open, the pass would make every later command of its recorder, and
    // its finish(), invalid.
    if (VulkanRenderPassCommandRecorder* pass = get(handle);
        pass && !pass->ended && m_manager.getCommandRecorder(pass->parent)) {
        Logger::logger()->error("A render pass was dropped without end(); it is ended now");
        // Has to come before remove(), which discards the object that end() works on. Besides
        // recording the end command, it lets the recorder begin another pass. If the recorder is
        // already gone, there is no command buffer left to end the pass in, and the object is just
        // removed.
        pass->end();
    }
    remove(handle);
}

} // namespace TarnGpu
