/*
 * Builds graphics pipelines from the layer's options. Creation translates each group of options
 * into its Vulkan state struct, makes a render pass that fits the render targets, and passes
 * everything to Vulkan in one call. The structs point into local vectors and into the options, so
 * all of these must stay alive and unmoved until that call returns. The finished entry owns its
 * render pass, which destroy releases together with the pipeline.
 */
#include "TarnGpu/vulkan/vulkan_graphics_pipeline_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

namespace {

// Translates the stencil options of one face, and is called once for the front and once for the
// back. The operations are cast, so their values must match Vulkan's.
VkStencilOpState stencilState(const StencilOperationOptions& o) {
    VkStencilOpState s{};
    s.failOp = static_cast<VkStencilOp>(o.failOp);
    s.passOp = static_cast<VkStencilOp>(o.passOp);
    s.depthFailOp = static_cast<VkStencilOp>(o.depthFailOp);
    s.compareOp = static_cast<VkCompareOp>(o.compareOp);
    s.compareMask = o.compareMask;
    s.writeMask = o.writeMask;
    s.reference = o.reference;
    return s;
}

} // namespace

Handle<GraphicsPipeline_t> VulkanGraphicsPipelineRegistry::create(const Handle<Device_t>& deviceHandle,
                                                                  const GraphicsPipelineOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating graphics pipeline: {}",
                                int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }

    std::vector<VkPipelineShaderStageCreateInfo> stages;
    for (const auto& stage : options.shaderStages) {
        const VulkanShaderModule* module = m_manager.getShaderModule(stage.shaderModule);
        // One shader module that cannot be found abandons the whole pipeline. Nothing has been
        // created yet, so there is nothing to undo.
        if (!module)
            return {};
        VkPipelineShaderStageCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        info.stage = static_cast<VkShaderStageFlagBits>(stage.stage);
        info.module = module->shaderModule;
        // Points into the caller's string. The loop variable must stay a reference, since a copy
        // would leave this pointer dangling after the iteration.
        info.pName = stage.entryPoint.c_str();
        stages.push_back(info);
    }

    std::vector<VkVertexInputBindingDescription> bindings;
    for (const auto& buffer : options.vertex.buffers)
        bindings.push_back({buffer.binding, buffer.stride, static_cast<VkVertexInputRate>(buffer.inputRate)});
    std::vector<VkVertexInputAttributeDescription> attributes;
    for (const auto& attribute : options.vertex.attributes)
        attributes.push_back({attribute.location, attribute.binding, static_cast<VkFormat>(attribute.format),
                              attribute.offset});
    VkPipelineVertexInputStateCreateInfo vertexInput{
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    // Counts and pointers are taken only after both vectors are filled, because growing a vector
    // can move its elements. With no vertex buffers both counts are 0, which suits shaders that
    // generate their own vertices.
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    const PrimitiveOptions& primitive = options.primitive;
    VkPipelineInputAssemblyStateCreateInfo inputAssembly{
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    inputAssembly.topology = static_cast<VkPrimitiveTopology>(primitive.topology);
    inputAssembly.primitiveRestartEnable = primitive.primitiveRestart;
    VkPipelineTessellationStateCreateInfo tessellation{
        VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO};
    // Vulkan reads this only when the pipeline has tessellation stages, so it can be filled in for
    // every pipeline.
    tessellation.patchControlPoints = primitive.patchControlPoints;

    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Only the counts are given here. The rectangles stay null because viewport and scissor are
    // dynamic states, so they must be set while recording, before a draw.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo rasterization{
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    rasterization.depthClampEnable = VK_FALSE;
    rasterization.rasterizerDiscardEnable = VK_FALSE;
    rasterization.polygonMode = static_cast<VkPolygonMode>(primitive.polygonMode);
    rasterization.cullMode = primitive.cullMode.toInt();
    rasterization.frontFace = static_cast<VkFrontFace>(primitive.frontFace);
    rasterization.depthBiasEnable = primitive.depthBias.enabled;
    rasterization.depthBiasConstantFactor = primitive.depthBias.biasConstantFactor;
    rasterization.depthBiasClamp = primitive.depthBias.biasClamp;
    rasterization.depthBiasSlopeFactor = primitive.depthBias.biasSlopeFactor;
    rasterization.lineWidth = primitive.lineWidth;

    const MultisampleOptions& multisample = options.multisample;
    VkPipelineMultisampleStateCreateInfo multisampling{
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisampling.rasterizationSamples = static_cast<VkSampleCountFlagBits>(multisample.samples);
    // Per-sample shading needs more than one sample: with samples at 1 this is false even if the
    // option is on, and with 4 it follows the option.
    multisampling.sampleShadingEnable = multisample.sampleShadingEnabled && uint32_t(multisample.samples) > 1;
    // At 1.0 every covered sample is shaded on its own. The value has no effect while sample
    // shading is off.
    multisampling.minSampleShading = 1.0f;
    // A null mask means that all samples are enabled. A mask that is given needs one 32-bit word
    // for each 32 samples, rounded up, so one word is enough for 4 samples.
    multisampling.pSampleMask = multisample.sampleMasks.empty() ? nullptr : multisample.sampleMasks.data();
    multisampling.alphaToCoverageEnable = multisample.alphaToCoverageEnabled;
    multisampling.alphaToOneEnable = VK_FALSE;

    const DepthStencilOptions& depthStencil = options.depthStencil;
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depth.depthTestEnable = depthStencil.depthTestEnabled;
    depth.depthWriteEnable = depthStencil.depthWritesEnabled;
    depth.depthCompareOp = static_cast<VkCompareOp>(depthStencil.depthCompareOperation);
    // With the bounds test off, the two limits below are not used.
    depth.depthBoundsTestEnable = VK_FALSE;
    depth.minDepthBounds = 0.0f;
    depth.maxDepthBounds = 1.0f;
    depth.stencilTestEnable = depthStencil.stencilTestEnabled;
    depth.front = stencilState(depthStencil.stencilFront);
    depth.back = stencilState(depthStencil.stencilBack);

    // One blend state for each render target, in the same order. The render pass below takes its
    // colours from the same list, which keeps the two counts equal, as Vulkan requires.
    std::vector<VkPipelineColorBlendAttachmentState> blendAttachments;
    for (const auto& target : options.renderTargets) {
        VkPipelineColorBlendAttachmentState a{};
        a.blendEnable = target.blending.blendingEnabled;
        a.srcColorBlendFactor = static_cast<VkBlendFactor>(target.blending.color.srcFactor);
        a.dstColorBlendFactor = static_cast<VkBlendFactor>(target.blending.color.dstFactor);
        a.colorBlendOp = static_cast<VkBlendOp>(target.blending.color.operation);
        a.srcAlphaBlendFactor = static_cast<VkBlendFactor>(target.blending.alpha.srcFactor);
        a.dstAlphaBlendFactor = static_cast<VkBlendFactor>(target.blending.alpha.dstFactor);
        a.alphaBlendOp = static_cast<VkBlendOp>(target.blending.alpha.operation);
        a.colorWriteMask = target.writeMask.toInt();
        blendAttachments.push_back(a);
    }
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.logicOpEnable = VK_FALSE;
    // Ignored while logicOpEnable is false.
    blend.logicOp = VK_LOGIC_OP_COPY;
    blend.attachmentCount = uint32_t(blendAttachments.size());
    blend.pAttachments = blendAttachments.data();

    // Viewport and scissor are dynamic in every pipeline made here, and the options only add to
    // them. Vulkan wants each state listed once, so the options must not name these two again.
    std::vector<VkDynamicState> dynamicStates = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    for (const auto state : options.dynamicStates)
        dynamicStates.push_back(static_cast<VkDynamicState>(state));
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = uint32_t(dynamicStates.size());
    dynamic.pDynamicStates = dynamicStates.data();

    // Looked up before the render pass is made, so that this failure has nothing to release.
    const VulkanPipelineLayout* layout = m_manager.getPipelineLayout(options.layout);
    if (!layout) {
        Logger::logger()->error("Invalid pipeline layout requested");
        return {};
    }

    // A render pass compatible with the targets, made for this pipeline alone.
    Handle<RenderPass_t> renderPass;
    // Without colour targets no render pass is made and the handle stays invalid.
    if (!options.renderTargets.empty()) {
        RenderPassDescription description;
        for (const auto& target : options.renderTargets) {
            RenderPassDescription::Color color;
            color.format = target.format;
            // A multisampled target is paired with a resolve attachment. With 4 samples each
            // colour gets one, and with 1 sample none does.
            color.hasResolve = uint32_t(multisample.samples) > 1;
            description.colors.push_back(color);
        }
        // An undefined format means the pipeline has no depth or stencil attachment, so the
        // description keeps its defaults for them.
        if (depthStencil.format != Format::UNDEFINED) {
            description.hasDepth = true;
            description.depthFormat = depthStencil.format;
            description.depthResolveMode = depthStencil.depthResolveMode;
            description.stencilResolveMode = depthStencil.stencilResolveMode;
            // Asking for resolve modes is not enough: the attachment is added only if the sample
            // count and both modes pass this check together.
            description.hasDepthResolve = depthResolveIsValid(
                multisample.samples, depthStencil.depthResolveMode, depthStencil.stencilResolveMode);
        }
        // Must be the same count as in the multisample state above, since Vulkan requires the
        // pipeline and its subpass to agree. Both come from multisample.samples.
        description.samples = multisample.samples;
        description.viewCount = options.viewCount;
        renderPass = m_manager.createRenderPass(deviceHandle, description);
        if (!renderPass.isValid())
            return {};
    }

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = uint32_t(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pTessellationState = &tessellation;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisampling;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = layout->pipelineLayout;
    // The render pass was created just above, so a valid handle is looked up without a null check.
    info.renderPass = renderPass.isValid() ? m_manager.getRenderPass(renderPass)->renderPass : VK_NULL_HANDLE;
    info.subpass = 0;
    info.basePipelineHandle = VK_NULL_HANDLE;
    // No base pipeline is used. Vulkan reads these two fields only when the derivative flag is
    // set, which it is not.
    info.basePipelineIndex = -1;

    VkPipeline pipeline = VK_NULL_HANDLE;
    const VkResult result =
        vkCreateGraphicsPipelines(device->device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating graphics pipeline: {}", int(result));
        // No entry will own the render pass after a failure, so it is released here and would
        // otherwise leak.
        m_manager.deleteRenderPass(renderPass);
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_PIPELINE, uint64_t(pipeline), options.label);
    VulkanGraphicsPipeline graphicsPipeline;
    graphicsPipeline.pipeline = pipeline;
    graphicsPipeline.device = deviceHandle;
    graphicsPipeline.pipelineLayout = options.layout;
    // From here on the entry is responsible for the render pass, which destroy gives back.
    graphicsPipeline.renderPass = renderPass;
    return emplace(std::move(graphicsPipeline));
}

void VulkanGraphicsPipelineRegistry::deleteObject(const Handle<GraphicsPipeline_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanGraphicsPipelineRegistry::destroy(VulkanDevice& device, VulkanGraphicsPipeline& pipeline) {
    // The pipeline goes first, then the render pass that was made for it alone.
    vkDestroyPipeline(device.device, pipeline.pipeline, nullptr);
    m_manager.deleteRenderPass(pipeline.renderPass);
}

} // namespace TarnGpu
