/*
 * Builds single-subpass Vulkan render passes from a RenderPassDescription and stores each with its
 * device handle and view mask. create collects the attachments in one list, lets the subpass refer
 * to them by index, adds resolves and multiview where the description calls for them, and puts an
 * external dependency on either side. The Vulkan structures link to each other by pointer, so the
 * locals behind them must live until vkCreateRenderPass2 returns. deleteObject works at once and
 * not through the deletion queue, so the GPU must be done with the pass by then.
 */
#include "TarnGpu/vulkan/vulkan_render_pass_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <array>
#include <vector>

namespace TarnGpu {

namespace {

// Without explicit dependencies Vulkan only orders a render pass against
// nothing before it and bottom-of-pipe after it: the attachment loads, clears
// and layout changes of one pass could then overlap the writes of the pass or
// copy before it, and a barrier after the pass would not cover the final
// layout change. These two dependencies order every pass against the
// attachment and transfer work on either side; the attachment work inside a
// pass runs in the colour-output and fragment-test stages.
std::array<VkSubpassDependency2, 2> externalDependencies() {
    // Depth-stencil loads happen in the early fragment tests and stores in the late ones, so both
    // stages are needed; colour loads, stores and resolves happen in colour output.
    constexpr VkPipelineStageFlags kAttachmentStages = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                                       VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                                       VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    constexpr VkAccessFlags kAttachmentWrites =
        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    constexpr VkAccessFlags kAttachmentAccess =
        kAttachmentWrites | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT;

    VkSubpassDependency2 in{VK_STRUCTURE_TYPE_SUBPASS_DEPENDENCY_2};
    in.srcSubpass = VK_SUBPASS_EXTERNAL;
    in.dstSubpass = 0;
    // Earlier attachment writes, copies into the images, and reads of them
    // (sampling, copies out) that must finish before they are overwritten.
    in.srcStageMask =
        kAttachmentStages | VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    // Only writes are listed. A read followed by a write needs no more than the execution order
    // given by the stage masks, which is why the fragment shader stage has no access bit of its
    // own here.
    in.srcAccessMask = kAttachmentWrites | VK_ACCESS_TRANSFER_WRITE_BIT;
    in.dstStageMask = kAttachmentStages;
    // Reads belong here as well as writes, because loading an attachment, blending and depth
    // testing all read what earlier work left in it.
    in.dstAccessMask = kAttachmentAccess;

    VkSubpassDependency2 out{VK_STRUCTURE_TYPE_SUBPASS_DEPENDENCY_2};
    out.srcSubpass = 0;
    out.dstSubpass = VK_SUBPASS_EXTERNAL;
    out.srcStageMask = kAttachmentStages;
    out.srcAccessMask = kAttachmentWrites;
    // The next pass over the same attachments, copies and blits out of them,
    // and shaders that sample the result.
    out.dstStageMask =
        kAttachmentStages | VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    // Transfer writes are included for a later copy into the same image, which must not overtake
    // the writes of this pass.
    out.dstAccessMask = kAttachmentAccess | VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT |
                        VK_ACCESS_SHADER_READ_BIT;
    return {in, out};
}

} // namespace

Handle<RenderPass_t> VulkanRenderPassRegistry::create(const Handle<Device_t>& deviceHandle,
                                                      const RenderPassDescription& d) {
    // A device handle that no longer resolves gives an empty handle, and no Vulkan call is made.
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device)
        return {};
    const VkSampleCountFlagBits samples = static_cast<VkSampleCountFlagBits>(d.samples);
    const bool multisampled = isMultisampled(d.samples);

    // Attachment order: each colour attachment followed by its resolve
    // attachment (multisampled passes), then depth-stencil and its resolve.
    std::vector<VkAttachmentDescription2> attachments;
    std::vector<VkAttachmentReference2> colorRefs;
    std::vector<VkAttachmentReference2> resolveRefs;
    // Returns the index of the new entry, which is what the subpass references store. A
    // framebuffer for this pass has to list its image views in the same order as these calls are
    // made.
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
        const uint32_t index = addAttachment(
            static_cast<VkFormat>(color.format), samples, static_cast<VkAttachmentLoadOp>(color.load),
            static_cast<VkAttachmentStoreOp>(color.store), VK_ATTACHMENT_LOAD_OP_DONT_CARE,
            VK_ATTACHMENT_STORE_OP_DONT_CARE, static_cast<VkImageLayout>(color.initialLayout),
            static_cast<VkImageLayout>(color.finalLayout));
        colorRefs.push_back(
            reference(index, static_cast<VkImageLayout>(color.layout), VK_IMAGE_ASPECT_COLOR_BIT));
        // The resolve target has the same format but one sample, and its old content is not loaded
        // because the resolve writes it. With two 4-sample colours, depth and a depth resolve, the
        // indices are 0 colour, 1 its resolve, 2 colour, 3 its resolve, 4 depth, 5 depth resolve.
        if (multisampled) {
            const uint32_t resolveIndex = addAttachment(
                static_cast<VkFormat>(color.format), VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                VK_ATTACHMENT_STORE_OP_DONT_CARE, static_cast<VkImageLayout>(color.resolveInitialLayout),
                static_cast<VkImageLayout>(color.resolveFinalLayout));
            // Vulkan pairs resolve and colour references by position, so exactly one is pushed
            // here for each colour reference.
            resolveRefs.push_back(
                reference(resolveIndex, static_cast<VkImageLayout>(color.layout), VK_IMAGE_ASPECT_COLOR_BIT));
        }
    }

    VkSubpassDescription2 subpass{VK_STRUCTURE_TYPE_SUBPASS_DESCRIPTION_2};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colorRefs.size());
    subpass.pColorAttachments = colorRefs.data();
    // When this pointer is not null, Vulkan reads colorAttachmentCount entries from it, so a
    // single-sampled pass must hand over null.
    subpass.pResolveAttachments = multisampled && !resolveRefs.empty() ? resolveRefs.data() : nullptr;

    // These three are declared outside the branches below because the subpass keeps pointers to
    // them that are read only at vkCreateRenderPass2.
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
        // The aspect mask of a reference matters only for input attachments, so 0 will do here.
        depthRef = reference(index, static_cast<VkImageLayout>(d.depthLayout), 0);
        subpass.pDepthStencilAttachment = &depthRef;
        if (d.hasDepthResolve) {
            const uint32_t resolveIndex = addAttachment(
                static_cast<VkFormat>(d.depthFormat), VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_ATTACHMENT_STORE_OP_STORE,
                static_cast<VkImageLayout>(d.depthResolveInitialLayout),
                static_cast<VkImageLayout>(d.depthResolveFinalLayout));
            depthResolveRef = reference(resolveIndex, static_cast<VkImageLayout>(d.depthLayout), 0);
            depthResolve.depthResolveMode = static_cast<VkResolveModeFlagBits>(d.depthResolveMode);
            depthResolve.stencilResolveMode = static_cast<VkResolveModeFlagBits>(d.stencilResolveMode);
            depthResolve.pDepthStencilResolveAttachment = &depthResolveRef;
            // The resolve structure is chained only when a depth resolve is wanted; otherwise the
            // subpass has no depth-stencil resolve at all.
            subpass.pNext = &depthResolve;
        }
    }

    // One bit per view: a viewCount of 2 gives (1 << 2) - 1 = 3, which is views 0 and 1. A single
    // view gives 0, which leaves multiview off.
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
    // Correlated views are a hint that the views see much the same scene and may be rendered
    // together. The list is left empty without multiview.
    if (viewMask != 0) {
        info.correlatedViewMaskCount = 1;
        info.pCorrelatedViewMasks = &viewMask;
    }
    VkRenderPass renderPass = VK_NULL_HANDLE;
    const VkResult result = vkCreateRenderPass2(device->device, &info, nullptr, &renderPass);
    // On failure nothing is stored, so the caller gets an empty handle and has nothing to delete.
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating render pass: {}", int(result));
        return {};
    }
    return emplace(VulkanRenderPass{renderPass, deviceHandle, viewMask});
}

void VulkanRenderPassRegistry::deleteObject(const Handle<RenderPass_t>& handle) {
    VulkanRenderPass* renderPass = get(handle);
    if (!renderPass)
        return;
    // The Vulkan object goes before the slot, since renderPass points into the slot that remove
    // frees. If the device no longer resolves, only the slot is freed.
    if (const VulkanDevice* device = m_manager.getDevice(renderPass->device))
        vkDestroyRenderPass(device->device, renderPass->renderPass, nullptr);
    remove(handle);
}

} // namespace TarnGpu
