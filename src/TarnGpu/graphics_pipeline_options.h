/*
 * Describes graphics and compute pipelines as plain data, with defaults for a caller to override
 * before creating one. The two top-level structs gather the smaller ones by value. Shader modules
 * and layouts are plain handles that own nothing, so whoever owns those objects must keep them
 * alive until the pipeline has been created.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct ShaderStage {
    Handle<ShaderModule_t> shaderModule;
    ShaderStageFlagBits stage = ShaderStageFlagBits::VertexBit;
    std::string entryPoint = "main";
};

// The stride is the byte distance between consecutive elements. A three-float position followed by
// a two-float texture coordinate takes 12 + 8 = 20 bytes.
struct VertexBufferLayout {
    uint32_t binding = 0;
    uint32_t stride = 0;
    VertexRate inputRate = VertexRate::Vertex;

    friend bool operator==(const VertexBufferLayout&, const VertexBufferLayout&) = default;
};

// The binding must match that of a VertexBufferLayout, and the offset counts bytes from the start
// of an element: 0 for a leading three-float position, 12 for what follows it.
struct VertexAttribute {
    uint32_t location = 0;
    uint32_t binding = 0;
    Format format = Format::R32G32B32_SFLOAT;
    uint32_t offset = 0;

    friend bool operator==(const VertexAttribute&, const VertexAttribute&) = default;
};

// Equality compares both vectors element by element, so the same attributes in another order count
// as different.
struct VertexOptions {
    std::vector<VertexBufferLayout> buffers;
    std::vector<VertexAttribute> attributes;

    friend bool operator==(const VertexOptions&, const VertexOptions&) = default;
};

// The defaults compute source * 1 + destination * 0, which replaces the target: 0.25 drawn over
// 0.75 gives 0.25.
struct BlendComponent {
    BlendOperation operation = BlendOperation::Add;
    BlendFactor srcFactor = BlendFactor::One;
    BlendFactor dstFactor = BlendFactor::Zero;
};

struct BlendOptions {
    bool blendingEnabled = false;
    BlendComponent color;
    BlendComponent alpha;
};

struct RenderTargetOptions {
    Format format = Format::R8G8B8A8_UNORM;
    BlendOptions blending;
    ColorComponentFlags writeMask = ColorComponentFlagBits::AllComponents;
};

struct StencilOperationOptions {
    StencilOperation failOp = StencilOperation::Keep;
    StencilOperation passOp = StencilOperation::Keep;
    StencilOperation depthFailOp = StencilOperation::Keep;
    CompareOperation compareOp = CompareOperation::Always;
    // With a compare mask of 0 both sides of the stencil comparison become 0, and with a write
    // mask of 0 no stencil bits change. A useful stencil test therefore has to set the masks as
    // well as enable the test.
    uint32_t compareMask = 0;
    uint32_t writeMask = 0;
    uint32_t reference = 0;
};

struct DepthStencilOptions {
    Format format = Format::UNDEFINED; // undefined: no depth-stencil attachment
    bool depthTestEnabled = false;
    bool depthWritesEnabled = false;
    // Enabling the depth test alone still passes every fragment, since Always accepts any depth;
    // set this too.
    CompareOperation depthCompareOperation = CompareOperation::Always;
    bool stencilTestEnabled = false;
    StencilOperationOptions stencilFront;
    StencilOperationOptions stencilBack;
    ResolveModeFlagBits depthResolveMode = ResolveModeFlagBits::None;
    ResolveModeFlagBits stencilResolveMode = ResolveModeFlagBits::None;
};

struct DepthBiasOptions {
    bool enabled = false;
    float biasConstantFactor = 0.0f;
    float biasClamp = 0.0f;
    float biasSlopeFactor = 0.0f;
};

struct PrimitiveOptions {
    PrimitiveTopology topology = PrimitiveTopology::TriangleList;
    bool primitiveRestart = false;
    uint32_t patchControlPoints = 0;
    bool depthClampEnabled = false;
    bool rasterizerDiscardEnabled = false;
    PolygonMode polygonMode = PolygonMode::Fill;
    // Together with the counter-clockwise front face below, this drops triangles that appear
    // clockwise on screen.
    CullModeFlags cullMode = CullModeFlagBits::BackBit;
    FrontFace frontFace = FrontFace::CounterClockwise;
    DepthBiasOptions depthBias;
    float lineWidth = 1.0f;
};

// Sample n uses bit n % 32 of word n / 32, so sample 40 is bit 8 of sampleMasks[1].
struct MultisampleOptions {
    SampleCountFlagBits samples = SampleCountFlagBits::Samples1Bit;
    // One bit per sample, 32 samples a word: two words cover the 64 that
    // Vulkan allows, so no sample is masked out by default.
    std::vector<uint32_t> sampleMasks = {0xffffffff, 0xffffffff};
    bool alphaToCoverageEnabled = false;
    // Runs the fragment shader once per sample instead of once per pixel
    // (needs the sampleRateShading feature; ignored with one sample). Costly:
    // a software driver shades four times as much at 4 samples.
    bool sampleShadingEnabled = false;
};

struct GraphicsPipelineOptions {
    std::string label;
    std::vector<ShaderStage> shaderStages;
    Handle<PipelineLayout_t> layout;
    VertexOptions vertex;
    std::vector<RenderTargetOptions> renderTargets;
    DepthStencilOptions depthStencil;
    PrimitiveOptions primitive;
    MultisampleOptions multisample;
    uint32_t viewCount = 1;
    std::vector<DynamicState> dynamicStates;
};

struct ComputeShaderStage {
    Handle<ShaderModule_t> shaderModule;
    std::string entryPoint = "main";
};

struct ComputePipelineOptions {
    std::string label;
    Handle<PipelineLayout_t> layout;
    ComputeShaderStage shaderStage;
};

} // namespace TarnGpu
