/*
 * Builds Vulkan render passes with a single subpass from a description, builds framebuffers that
 * fit them, and folds a description into one hash value. createRenderPass decides the attachment
 * numbering, and the image views given to createFramebuffer, like the clear values of a begin
 * command, have to follow that same order. Both kinds of object are stored in the manager's pools
 * together with the handle of their device, which the delete methods look up again to destroy the
 * Vulkan object. A render pass has to exist before a framebuffer can be made for it, and failures
 * come back as an empty handle.
 */
#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace TarnGpu {

namespace {

// Mixes one value into the running seed. The shifted copies of the old seed make the result depend
// on call order, so swapping two fields normally changes the hash. The arithmetic is unsigned, so
// overflow simply wraps.
void hashCombine(size_t& seed, uint64_t value) {
    seed ^= std::hash<uint64_t>()(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// Without explicit dependencies Vulkan only orders a render pass against
// nothing before it and bottom-of-pipe after it: the attachment loads, clears
// and layout changes of one pass could then overlap the writes of the pass or
// copy before it, and a barrier after the pass would not cover the final
// layout change. These two dependencies order every pass against the
// attachment and transfer work on either side; the attachment work inside a
// pass runs in the colour-output and fragment-test stages.
std::array<VkSubpassDependency2, 2> externalDependencies() {
    constexpr VkPipelineStageFlags kAttachmentStages = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                                       VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                                       VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    constexpr VkAccessFlags kAttachmentWrites =
        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    // Reads belong here as well as writes, because a load operation, blending and the depth test
    // all read the attachment.
    constexpr VkAccessFlags kAttachmentAccess =
        kAttachmentWrites | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT;

    VkSubpassDependency2 in{VK_STRUCTURE_TYPE_SUBPASS_DEPENDENCY_2};
    in.srcSubpass = VK_SUBPASS_EXTERNAL;
    in.dstSubpass = 0;
    // Earlier attachment writes, copies into the images, and reads of them
    // (sampling, copies out) that must finish before they are overwritten.
    in.srcStageMask =
        kAttachmentStages | VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    // Lists writes alone: an earlier read has nothing to make available, so waiting for its stage
    // is enough to keep it ahead of the new writes.
    in.srcAccessMask = kAttachmentWrites | VK_ACCESS_TRANSFER_WRITE_BIT;
    // The change from an attachment's initial layout happens between the two halves of this
    // dependency, after the source stages and before the attachment stages named here.
    in.dstStageMask = kAttachmentStages;
    in.dstAccessMask = kAttachmentAccess;

    VkSubpassDependency2 out{VK_STRUCTURE_TYPE_SUBPASS_DEPENDENCY_2};
    out.srcSubpass = 0;
    out.dstSubpass = VK_SUBPASS_EXTERNAL;
    out.srcStageMask = kAttachmentStages;
    // The change to the final layout waits for these writes, and its result is then visible to the
    // accesses listed in dstAccessMask.
    out.srcAccessMask = kAttachmentWrites;
    // The next pass over the same attachments, copies and blits out of them,
    // and shaders that sample the result.
    out.dstStageMask =
        kAttachmentStages | VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    // Shader reads are covered for the fragment stage, the one shader stage in dstStageMask. A
    // compute or vertex shader that reads the result needs a barrier of its own.
    out.dstAccessMask = kAttachmentAccess | VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT |
                        VK_ACCESS_SHADER_READ_BIT;
    return {in, out};
}

} // namespace

// Hashes the description field by field in a fixed order. Different descriptions can still
// collide, so an equal result does not prove that two descriptions are equal.
size_t renderPassKey(const RenderPassDescription& d) {
    size_t seed = 0;
    // The count goes in first, so that colour lists of different lengths also differ in the very
    // first value mixed in.
    hashCombine(seed, d.colors.size());
    for (const auto& color : d.colors) {
        hashCombine(seed, uint64_t(color.format));
        hashCombine(seed, uint64_t(color.load));
        hashCombine(seed, uint64_t(color.store));
        hashCombine(seed, uint64_t(color.initialLayout));
        hashCombine(seed, uint64_t(color.layout));
        hashCombine(seed, uint64_t(color.finalLayout));
        hashCombine(seed, color.hasResolve);
        // Without a resolve these two layouts do not reach the render pass, so they are left out
        // and cannot split the hash of passes that are otherwise the same.
        if (color.hasResolve) {
            hashCombine(seed, uint64_t(color.resolveInitialLayout));
            hashCombine(seed, uint64_t(color.resolveFinalLayout));
        }
    }
    hashCombine(seed, d.hasDepth);
    if (d.hasDepth) {
        hashCombine(seed, uint64_t(d.depthFormat));
        hashCombine(seed, uint64_t(d.depthLoad));
        hashCombine(seed, uint64_t(d.depthStore));
        hashCombine(seed, uint64_t(d.stencilLoad));
        hashCombine(seed, uint64_t(d.stencilStore));
        hashCombine(seed, uint64_t(d.depthInitialLayout));
        hashCombine(seed, uint64_t(d.depthLayout));
        hashCombine(seed, uint64_t(d.depthFinalLayout));
        hashCombine(seed, d.hasDepthResolve);
        hashCombine(seed, uint64_t(d.depthResolveInitialLayout));
        hashCombine(seed, uint64_t(d.depthResolveFinalLayout));
        hashCombine(seed, uint64_t(d.depthResolveMode));
        hashCombine(seed, uint64_t(d.stencilResolveMode));
    }
    hashCombine(seed, uint64_t(d.samples));
    hashCombine(seed, d.viewCount);
    return seed;
}

// Fills the attachment list and the references into it side by side, points one subpass at them
// and creates the pass. The Vulkan structures hold plain pointers to the locals of this function,
// so those locals have to stay in place until vkCreateRenderPass2 returns. An unknown device gives
// an empty handle.
Handle<RenderPass_t> VulkanResourceManager::createRenderPass(const Handle<Device_t>& deviceHandle,
                                                             const RenderPassDescription& d) {
    VulkanDevice* device = m_devices.get(deviceHandle);
    if (!device)
        return {};
    // Sample counts, formats, operations and layouts are cast straight to Vulkan's enums here and
    // below, so their numeric values have to match Vulkan's.
    const VkSampleCountFlagBits samples = static_cast<VkSampleCountFlagBits>(d.samples);
    const bool multisampled = isMultisampled(d.samples);

    // Attachment order: each colour attachment followed by its resolve
    // attachment (multisampled passes), then depth-stencil and its resolve.
    std::vector<VkAttachmentDescription2> attachments;
    std::vector<VkAttachmentReference2> colorRefs;
    std::vector<VkAttachmentReference2> resolveRefs;
    // Appends one attachment and returns its index for use in a reference. Two multisampled
    // colours and a resolved depth buffer give 0 and 1 for the first colour and its resolve, 2 and
    // 3 for the second, 4 for depth and 5 for the depth resolve.
    auto addAttachment = [&](VkFormat format, VkSampleCountFlagBits count, VkAttachmentLoadOp load,
                             VkAttachmentStoreOp store, VkAttachmentLoadOp stencilLoad,
                             VkAttachmentStoreOp stencilStore, VkImageLayout initial, VkImageLayout final) {
        VkAttachmentDescription2 a{VK_STRUCTURE_TYPE_ATTACHMENT_DESCRIPTION_2};
        a.format = format;
        a.samples = count;
        a.loadOp = load;
        a.storeOp = store;
        a.stencilLoadOp = stencilLoad;
        a.stencilStoreOp = stencilStore;
        a.initialLayout = initial;
        a.finalLayout = final;
        attachments.push_back(a);
        return uint32_t(attachments.size() - 1);
    };
    auto reference = [](uint32_t index, VkImageLayout layout, VkImageAspectFlags aspect) {
        VkAttachmentReference2 r{VK_STRUCTURE_TYPE_ATTACHMENT_REFERENCE_2};
        r.attachment = index;
        r.layout = layout;
        r.aspectMask = aspect;
        return r;
    };

    for (const auto& color : d.colors) {
        // The stencil operations are DONT_CARE because a colour format has no stencil aspect for
        // them to act on.
        const uint32_t index = addAttachment(
            static_cast<VkFormat>(color.format), samples, static_cast<VkAttachmentLoadOp>(color.load),
            static_cast<VkAttachmentStoreOp>(color.store), VK_ATTACHMENT_LOAD_OP_DONT_CARE,
            VK_ATTACHMENT_STORE_OP_DONT_CARE, static_cast<VkImageLayout>(color.initialLayout),
            static_cast<VkImageLayout>(color.finalLayout));
        colorRefs.push_back(
            reference(index, static_cast<VkImageLayout>(color.layout), VK_IMAGE_ASPECT_COLOR_BIT));
        if (multisampled) {
            // A resolve target has one sample and the format of its source. Its old contents need
            // not be loaded, since the resolve overwrites the render area, but the result has to
            // be stored.
            const uint32_t resolveIndex = addAttachment(
                static_cast<VkFormat>(color.format), VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                VK_ATTACHMENT_STORE_OP_DONT_CARE, static_cast<VkImageLayout>(color.resolveInitialLayout),
                static_cast<VkImageLayout>(color.resolveFinalLayout));
            // Vulkan pairs the two arrays by position, so colorRefs[i] resolves into
            // resolveRefs[i]. Pushing one entry per colour keeps them the same length.
            resolveRefs.push_back(
                reference(resolveIndex, static_cast<VkImageLayout>(color.layout), VK_IMAGE_ASPECT_COLOR_BIT));
        }
    }

    VkSubpassDescription2 subpass{VK_STRUCTURE_TYPE_SUBPASS_DESCRIPTION_2};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colorRefs.size());
    // Taken after the loop has finished, because a later push_back could move the vector's storage
    // and leave this pointer dangling.
    subpass.pColorAttachments = colorRefs.data();
    // When not null, Vulkan reads colorAttachmentCount entries from this array, so a pass without
    // resolves has to pass null and not an empty vector's pointer.
    subpass.pResolveAttachments = multisampled && !resolveRefs.empty() ? resolveRefs.data() : nullptr;

    // Declared outside the branch below because the subpass keeps pointers to these three until
    // the create call.
    VkAttachmentReference2 depthRef{};
    VkAttachmentReference2 depthResolveRef{};
    VkSubpassDescriptionDepthStencilResolve depthResolve{
        VK_STRUCTURE_TYPE_SUBPASS_DESCRIPTION_DEPTH_STENCIL_RESOLVE};
    if (d.hasDepth) {
        const uint32_t index = addAttachment(
            static_cast<VkFormat>(d.depthFormat), samples, static_cast<VkAttachmentLoadOp>(d.depthLoad),
            static_cast<VkAttachmentStoreOp>(d.depthStore), static_cast<VkAttachmentLoadOp>(d.stencilLoad),
            static_cast<VkAttachmentStoreOp>(d.stencilStore),
            static_cast<VkImageLayout>(d.depthInitialLayout), static_cast<VkImageLayout>(d.depthFinalLayout));
        // The aspect mask matters for input attachments alone, so zero will do for a depth-stencil
        // reference.
        depthRef = reference(index, static_cast<VkImageLayout>(d.depthLayout), 0);
        subpass.pDepthStencilAttachment = &depthRef;
        if (d.hasDepthResolve) {
            // Stores both depth and stencil, as one format can hold both aspects and each has its
            // own resolve mode.
            const uint32_t resolveIndex = addAttachment(
                static_cast<VkFormat>(d.depthFormat), VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_ATTACHMENT_STORE_OP_STORE,
                static_cast<VkImageLayout>(d.depthResolveInitialLayout),
                static_cast<VkImageLayout>(d.depthResolveFinalLayout));
            depthResolveRef = reference(resolveIndex, static_cast<VkImageLayout>(d.depthLayout), 0);
            depthResolve.depthResolveMode = static_cast<VkResolveModeFlagBits>(d.depthResolveMode);
            depthResolve.stencilResolveMode = static_cast<VkResolveModeFlagBits>(d.stencilResolveMode);
            depthResolve.pDepthStencilResolveAttachment = &depthResolveRef;
            // VkSubpassDescription2 has no member for a depth-stencil resolve, so it is chained on
            // through pNext, and left out when there is none.
            subpass.pNext = &depthResolve;
        }
    }

    // One low bit per view: two views give (1 << 2) - 1 = 3, four give 15. A count of 0 or 1 gives
    // 0, which turns multiview off. The count has to stay below 32, the width of the shifted
    // value.
    const uint32_t viewMask = d.viewCount > 1 ? (1u << d.viewCount) - 1 : 0;
    subpass.viewMask = viewMask;

    const auto dependencies = externalDependencies();
    VkRenderPassCreateInfo2 info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO_2};
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = uint32_t(dependencies.size());
    info.pDependencies = dependencies.data();
    if (viewMask != 0) {
        // Tells the driver that the views are closely related and may be worth rendering together.
        // Vulkan requires the count to stay 0 when the view mask is 0.
        info.correlatedViewMaskCount = 1;
        info.pCorrelatedViewMasks = &viewMask;
    }
    VkRenderPass renderPass = VK_NULL_HANDLE;
    const VkResult result = vkCreateRenderPass2(device->device, &info, nullptr, &renderPass);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating render pass: {}", int(result));
        return {};
    }
    return m_renderPasses.emplace(VulkanRenderPass{renderPass, deviceHandle, viewMask});
}

// Destroys the Vulkan object through the device it was created on. If that device is no longer
// known, just the pool entry is dropped. Vulkan requires submitted work that uses the pass to have
// finished first.
void VulkanResourceManager::deleteRenderPass(const Handle<RenderPass_t>& handle) {
    VulkanRenderPass* renderPass = m_renderPasses.get(handle);
    if (!renderPass)
        return;
    if (const VulkanDevice* device = m_devices.get(renderPass->device))
        vkDestroyRenderPass(device->device, renderPass->renderPass, nullptr);
    // Comes last, because renderPass points at the pool's entry and is read until here.
    m_renderPasses.remove(handle);
}

// The views have to match the render pass's attachments in number and order, resolve targets
// included; this is left to the caller. For a multiview render pass Vulkan requires layers to be
// 1, since the view mask picks the layers.
Handle<Framebuffer_t> VulkanResourceManager::createFramebuffer(const Handle<Device_t>& deviceHandle,
                                                               const Handle<RenderPass_t>& renderPassHandle,
                                                               const std::vector<VkImageView>& attachments,
                                                               uint32_t width, uint32_t height,
                                                               uint32_t layers) {
    VulkanDevice* device = m_devices.get(deviceHandle);
    VulkanRenderPass* renderPass = m_renderPasses.get(renderPassHandle);
    if (!device || !renderPass)
        return {};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = renderPass->renderPass;
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    info.width = width;
    info.height = height;
    info.layers = layers;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    const VkResult result = vkCreateFramebuffer(device->device, &info, nullptr, &framebuffer);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating framebuffer: {}", int(result));
        return {};
    }
    return m_framebuffers.emplace(VulkanFramebuffer{framebuffer, deviceHandle, width, height, layers});
}

// Works like deleteRenderPass. The image views are not destroyed here, because a framebuffer
// refers to them without owning them.
void VulkanResourceManager::deleteFramebuffer(const Handle<Framebuffer_t>& handle) {
    VulkanFramebuffer* framebuffer = m_framebuffers.get(handle);
    if (!framebuffer)
        return;
    if (const VulkanDevice* device = m_devices.get(framebuffer->device))
        vkDestroyFramebuffer(device->device, framebuffer->framebuffer, nullptr);
    m_framebuffers.remove(handle);
}

} // namespace TarnGpu
