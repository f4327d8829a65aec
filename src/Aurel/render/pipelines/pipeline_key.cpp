/*
 * Reduces everything a pipeline is built from to one 64-bit key: vertex format, shader program,
 * render states and view count. pipelineKey() passes one KeyHasher through the add functions, and
 * each field is hashed by itself and folded into the running seed. The order of the calls is
 * therefore part of the key. Contents are hashed rather than addresses, so two programs with equal
 * contents give the same key. A field left out here cannot tell two pipelines apart, so a new one
 * that affects the pipeline has to be added.
 */
#include "Aurel/render/pipelines/pipeline_key.h"

#include "Aurel/scene/render_state_set.h"
#include "Aurel/scene/shader_program.h"
#include "TarnGpu/graphics_pipeline_options.h"

#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace Aurel::Render {

namespace {

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

constexpr uint64_t kWordMultiplier = 0x9e3779b97f4a7c15ull;

// FNV-1a over the tail; whole 64-bit words before it, each multiplied and
// folded down. A program's code is kilobytes and is hashed for every draw
// record of a scene: a byte at a time, that alone took several percent of
// the first frame of 10,000 objects.
uint64_t hashBytes(const void* data, std::size_t size) noexcept {
    uint64_t hash = kFnvOffsetBasis;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    // Twenty bytes make two whole words here and leave four bytes for the loop below.
    for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
        uint64_t word = 0;
        // Copying avoids a misaligned read, as the data may start at any address. The word takes
        // the machine's byte order, so hashes are not portable between platforms of different
        // endianness.
        std::memcpy(&word, bytes + i, sizeof(word));
        hash = (hash ^ word) * kWordMultiplier;
        // A multiplication carries differences only towards higher bits; the shift brings them
        // back down to the low ones.
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// Hashes one field at a time and folds it into the seed, so that values that
// only differ in where one field ends and the next begins still differ, and
// struct padding never enters the key.
class KeyHasher {
public:
    // Hashes the bytes of the value, so floats that compare equal but differ in bits, such as 0.0
    // and -0.0, count as different.
    template <typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void add(T value) noexcept { fold(hashBytes(&value, sizeof(value))); }

    void add(bool value) noexcept { add(uint8_t(value ? 1 : 0)); }

    template <typename Bits>
    void add(TarnGpu::Flags<Bits> flags) noexcept {
        add(flags.toInt());
    }

    // Pass a string_view explicitly: a bare char pointer would convert to bool and pick that
    // overload. The length goes in first, so an empty text still contributes to the key.
    void add(std::string_view text) noexcept {
        add(uint64_t(text.size()));
        fold(hashBytes(text.data(), text.size()));
    }

    template <typename T>
    requires std::is_arithmetic_v<T>
    void addArray(std::span<const T> values) noexcept {
        add(uint64_t(values.size()));
        fold(hashBytes(values.data(), values.size_bytes()));
    }

    // Each value as a field of its own, in order.
    template <typename... Fields>
    void add(const Fields&... fields) noexcept requires(sizeof...(Fields) > 1) {
        (add(fields), ...);
    }

    uint64_t value() const noexcept { return m_seed; }

private:
    // The shifted seed makes the result depend on order: folding a and then b generally differs
    // from b and then a, which a plain XOR would not show.
    void fold(uint64_t h) noexcept { m_seed ^= h + 0x9e3779b9ull + (m_seed << 6) + (m_seed >> 2); }

    uint64_t m_seed = 0;
};

// A null format adds only false, while a format with empty lists adds true and two zero counts, so
// the two stay distinct. Attributes and buffers count in list order.
void addVertexFormat(KeyHasher& hasher, const TarnGpu::VertexOptions* format) {
    hasher.add(format != nullptr);
    if (!format)
        return;
    hasher.add(uint64_t(format->attributes.size()));
    for (const TarnGpu::VertexAttribute& attribute : format->attributes)
        hasher.add(attribute.location, attribute.binding, attribute.format, attribute.offset);
    hasher.add(uint64_t(format->buffers.size()));
    for (const TarnGpu::VertexBufferLayout& buffer : format->buffers)
        hasher.add(buffer.binding, buffer.stride, buffer.inputRate);
}

void addShaderProgram(KeyHasher& hasher, const ShaderProgram& program) {
    for (const auto* path :
         {&program.vertexShader, &program.tessellationControlShader, &program.tessellationEvaluationShader,
          &program.geometryShader, &program.fragmentShader, &program.computeShader})
        hasher.add(std::string_view(path->get()));
    // A stage without code still adds its zero length, so the same code in another stage gives
    // different input.
    for (std::size_t stage = 0; stage < kShaderStageCount; ++stage)
        hasher.addArray(std::span<const uint32_t>(program.shaderCode(ShaderStage(stage))));

    // The counts mark where each list ends: sets of two and one bindings do not read like sets of
    // one and two.
    hasher.add(uint64_t(program.descriptorSetLayouts().size()));
    for (const ShaderDescriptorSet& set : program.descriptorSetLayouts()) {
        hasher.add(set.set);
        hasher.add(uint64_t(set.bindings.size()));
        for (const ShaderResourceBinding& binding : set.bindings)
            hasher.add(binding.binding, binding.count, binding.type, binding.stages, binding.blockKind);
    }
    hasher.add(uint64_t(program.pushConstantRanges().size()));
    for (const TarnGpu::PushConstantRange& range : program.pushConstantRanges())
        hasher.add(range.offset, range.size, range.shaderStages);
}

void addStencil(KeyHasher& hasher, const TarnGpu::StencilOperationOptions& stencil) {
    hasher.add(stencil.failOp, stencil.passOp, stencil.depthFailOp, stencil.compareOp, stencil.compareMask,
               stencil.writeMask, stencil.reference);
}

void addBlend(KeyHasher& hasher, const TarnGpu::BlendComponent& blend) {
    hasher.add(blend.operation, blend.srcFactor, blend.dstFactor);
}

// Null states are hashed as a default-constructed set, so both give the same key. Each optional
// group adds its presence first, which separates an absent group from one that is present with
// default values.
void addRenderStates(KeyHasher& hasher, const RenderStateSet* states) {
    static const RenderStateSet kNone;
    const RenderStateSet& set = states ? *states : kNone;

    hasher.add(set.primitive.has_value());
    if (const auto& p = set.primitive) {
        hasher.add(p->topology, p->primitiveRestart, p->patchControlPoints, p->depthClampEnabled,
                   p->rasterizerDiscardEnabled, p->polygonMode, p->cullMode, p->frontFace,
                   p->depthBias.enabled, p->depthBias.biasConstantFactor, p->depthBias.biasClamp,
                   p->depthBias.biasSlopeFactor, p->lineWidth);
    }
    hasher.add(set.depthStencil.has_value());
    if (const auto& d = set.depthStencil) {
        hasher.add(d->format, d->depthTestEnabled, d->depthWritesEnabled, d->depthCompareOperation,
                   d->stencilTestEnabled);
        addStencil(hasher, d->stencilFront);
        addStencil(hasher, d->stencilBack);
        hasher.add(d->depthResolveMode, d->stencilResolveMode);
    }
    hasher.add(set.multisample.has_value());
    if (const auto& m = set.multisample) {
        hasher.add(m->samples);
        hasher.addArray(std::span<const uint32_t>(m->sampleMasks));
        hasher.add(m->alphaToCoverageEnabled, m->sampleShadingEnabled);
    }
    hasher.add(set.colorTargets.has_value());
    // The target count precedes the targets, and their order matters because a target's position
    // is its attachment index.
    if (const auto& targets = set.colorTargets) {
        hasher.add(uint64_t(targets->size()));
        for (const TarnGpu::RenderTargetOptions& target : *targets) {
            hasher.add(target.format, target.blending.blendingEnabled);
            addBlend(hasher, target.blending.color);
            addBlend(hasher, target.blending.alpha);
            hasher.add(target.writeMask);
        }
    }
}

} // namespace

// The four parts go in a fixed order; changing it changes every key, which matters only to keys
// kept from before.
PipelineKey pipelineKey(const TarnGpu::VertexOptions* vertexFormat, const ShaderProgram& program,
                        const RenderStateSet* states, uint32_t viewCount) noexcept {
    KeyHasher hasher;
    addVertexFormat(hasher, vertexFormat);
    addShaderProgram(hasher, program);
    addRenderStates(hasher, states);
    hasher.add(viewCount);
    return {hasher.value()};
}

} // namespace Aurel::Render
