/*
 * Turns the binding plans of materials into GPU bind groups, one list per frame slot, and records
 * the uniform uploads that go with them. build() compares the generations of the buffer and
 * texture storages with those stamped on a material's resource, drops groups whose objects
 * changed, then plans and creates the missing ones. It also caches where the uniform blocks lie,
 * which recordUniformUploads() later reads to place the generators' bytes. Buffers, textures and
 * programs must therefore be up to date in their storages before build() runs.
 */
#include "Aurel/render/storage/material_bind_group_builder.h"

#include "Aurel/render/renderer.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/shader_program.h"
#include "TarnGpu/command_recorder.h"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace Aurel::Render {

namespace {

// Whether every buffer, view and sampler the material's bind groups name is
// still the GPU side of what it was bound for.
bool stillBound(const MaterialResource& material, Renderer& renderer) {
    // Handles are compared, not just presence: a buffer replaced under the same scene object is
    // still found, but a bind group made earlier names the old handle.
    for (const MaterialResource::BoundBuffer& bound : material.boundBuffers) {
        const BufferResource* buffer = renderer.buffers().find(bound.buffer);
        if (!buffer || buffer->buffer.handle() != bound.handle)
            return false;
    }
    for (const MaterialResource::BoundTexture& bound : material.boundTextures) {
        const TextureResource* texture = renderer.textures().find(bound.texture);
        if (!texture || texture->view.handle() != bound.view || texture->sampler.handle() != bound.sampler)
            return false;
    }
    return true;
}

} // namespace

// `nullProgram` may itself be null; materials without a program are then passed over.
void MaterialBindGroupBuilder::build(Renderer& r, const ShaderProgram* nullProgram, spdlog::logger& logger) {
    // Materials that left the scene.
    std::erase_if(m_materialUniforms,
                  [&](const auto& entry) { return !r.materials().find(entry.second.material); });
    bool missing = false;
    // Besides answering the planner, both queries note in `missing` that an object the material
    // names has no valid GPU side yet. A binding with no entry at all never reaches them, so it
    // does not count as missing.
    const auto hasBuffer = [&](const Buffer& buffer) {
        const auto* resource = r.buffers().find(&buffer);
        const bool has = resource && resource->buffer.isValid();
        missing |= !has;
        return has;
    };
    const auto hasTexture = [&](const Texture& texture) {
        const auto* resource = r.textures().find(&texture);
        const bool has = resource && resource->view.isValid();
        missing |= !has;
        return has;
    };
    const MaterialResourceQuery query{hasBuffer, hasTexture};
    const uint64_t bufferGeneration = r.buffers().generation();
    const uint64_t textureGeneration = r.textures().generation();
    for (const auto& [material, resource] : r.materials().resources()) {
        // A non-empty list for slot 0 marks a material as built, since building resizes it to at
        // least one element.
        if (!resource->bindGroups[0].empty() && (resource->bufferGeneration != bufferGeneration ||
                                                 resource->textureGeneration != textureGeneration)) {
            // Something was made, replaced or removed since: rebuild when
            // a bound object is not the one bound, or a missing one may
            // have appeared.
            if (resource->incomplete || !stillBound(*resource, r))
                r.materials().releaseBindGroups(*resource);
        }
        // Stamped for kept groups too, so that the walk over the bound objects runs once per
        // generation change and not on every call.
        resource->bufferGeneration = bufferGeneration;
        resource->textureGeneration = textureGeneration;
        if (!resource->bindGroups[0].empty() || !resource->shaderProgram)
            continue;
        const ShaderProgram* program = material->shaderProgram.get();
        if (!program)
            program = nullProgram;
        if (!program)
            continue;
        const auto& sets = program->descriptorSetLayouts();
        if (sets.empty())
            continue;
        const ObjectId materialId = r.materials().idOf(material);
        // The cache is keyed by index alone, so the full id is stored beside it:
        // recordUniformUploads() looks the material up by that id and gets null once it is
        // retired.
        MaterialUniforms& cached = m_materialUniforms[materialId.index];
        cached.material = materialId;
        std::vector<MaterialUniform>& uniforms = cached.uniforms;
        uniforms.clear();
        missing = false;
        uint32_t unbound = 0;
        for (uint32_t slot = 0; slot < kFrameSlots; ++slot) {
            unbound = planMaterialBindGroups(sets, *material, slot, query, m_materialPlans);
            // Indexed by set number; sets the material does not bind stay invalid.
            auto& bindGroups = resource->bindGroups[slot];
            // Sets 0 and 2 give three elements. The last set must carry the highest number, as it
            // alone fixes the size.
            bindGroups.resize(sets.back().set + 1);
            for (const MaterialBindGroupPlan& plan : m_materialPlans) {
                if (plan.set >= resource->shaderProgram->bindGroupLayouts.size())
                    continue;
                TarnGpu::BindGroupOptions options{
                    .label = material->objectName(),
                    .layout = resource->shaderProgram->bindGroupLayouts[plan.set].handle()};
                for (const MaterialBinding& binding : plan.bindings) {
                    TarnGpu::BindGroupResource bound{.type = binding.type};
                    if (binding.buffer) {
                        const auto* buffer = r.buffers().find(binding.buffer);
                        bound.buffer = buffer->buffer.handle();
                        // Both slots bind the same objects and differ only in offset, so noting
                        // them for slot 0 is enough for stillBound().
                        if (slot == 0)
                            resource->boundBuffers.push_back({binding.buffer, bound.buffer});
                        bound.offset = binding.offset;
                        bound.size = binding.range;
                        if (slot == 0) {
                            uniforms.push_back({.set = plan.set,
                                                .binding = binding.binding,
                                                .buffer = bound.buffer,
                                                .range = binding.range});
                        }
                        // Slot 0 creates the entry and each slot fills in its own offset. A
                        // host-visible buffer of 256 bytes with a block at its start yields
                        // offsets {0, 256}; a buffer that is not host-visible has the same offset
                        // twice.
                        for (MaterialUniform& uniform : uniforms)
                            if (uniform.set == plan.set && uniform.binding == binding.binding)
                                uniform.offsets[slot] = binding.offset;
                    } else if (binding.texture) {
                        const auto* texture = r.textures().find(binding.texture);
                        bound.textureView = texture->view.handle();
                        bound.sampler = texture->sampler.handle();
                        if (slot == 0)
                            resource->boundTextures.push_back(
                                {binding.texture, bound.textureView, bound.sampler});
                    }
                    options.resources.push_back({.binding = binding.binding, .resource = bound});
                }
                bindGroups[plan.set] = r.device().createBindGroup(options);
            }
        }
        // The two flags differ: `incomplete` asks for a new attempt when a generation moves on,
        // while `unbound` is set for a binding left empty for whatever reason, such as a missing
        // material entry.
        resource->incomplete = missing;
        resource->unbound = unbound != 0;
        if (resource->unbound)
            logger.warn("Material {} is not drawn: {} of its program's bindings have nothing bound",
                        material->objectName(), unbound);
    }
}

uint64_t MaterialBindGroupBuilder::recordUniformUploads(TarnGpu::CommandRecorder& recorder,
                                                        Renderer& renderer, uint32_t frameSlot) {
    uint64_t uploaded = 0;
    for (const auto& [index, cached] : m_materialUniforms) {
        const MaterialResource* material = renderer.materials().find(cached.material);
        if (!material || !material->uniformDataGenerator)
            continue;
        const Material::UniformDataGenerator& generator = material->uniformDataGenerator;
        for (const MaterialUniform& uniform : cached.uniforms) {
            const std::vector<std::byte> bytes = generator(uniform.set, uniform.binding);
            // With no bytes from the generator, nothing is copied and the block keeps its earlier
            // content.
            if (bytes.empty() || !uniform.buffer.isValid())
                continue;
            // Copies go in whole words and never past the block.
            const std::size_t size =
                std::min<std::size_t>(bytes.size(), uniform.range ? uniform.range : bytes.size());
            // With a block of 64 bytes, 70 generated bytes are cut to 64. With 13 bytes, the size
            // is rounded up to (13 + 3) & ~3 = 16 and the three extra bytes are zero.
            m_uploadScratch.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
            m_uploadScratch.resize((size + 3) & ~std::size_t(3));
            // The modulo lets a caller pass a running number: 5 % 2 picks slot 1.
            recorder.updateBuffer({.dstBuffer = uniform.buffer,
                                   .dstOffset = uniform.offsets[frameSlot % kFrameSlots],
                                   .data = m_uploadScratch.data(),
                                   .byteSize = m_uploadScratch.size()});
            uploaded += m_uploadScratch.size();
        }
    }
    return uploaded;
}

} // namespace Aurel::Render
