/*
 * Works out what a material binds for a program's descriptor sets, without creating GPU objects.
 * planMaterialBindGroups() walks the sets, picks the bindings that belong to the material, finds
 * the matching entry in the material's lists and asks the query whether its GPU side exists. The
 * result is a list of plans and a count of bindings left empty. The plans point at the material's
 * buffers and textures, so they must not outlive them.
 */
#include "Aurel/render/storage/material_bind_groups.h"

#include "Aurel/scene/buffer.h"
#include "Aurel/scene/material.h"

#include <algorithm>

namespace Aurel::Render {

namespace {

bool isMaterialsBinding(const ShaderResourceBinding& binding) noexcept {
    return binding.blockKind == UniformBlockKind::Material || binding.blockKind == UniformBlockKind::Plain;
}

// Unlike findTexture(), this has no fallback to another set: a buffer given for the wrong set
// leaves the binding unbound.
const Material::BindingAndUBO* findUniformBuffer(const Material& material, uint32_t set, uint32_t binding) {
    const auto& entries = material.uniformBuffers.get();
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Material::BindingAndUBO& entry) {
            return entry.set == set && entry.binding == binding;
        });
    return found == entries.end() ? nullptr : &*found;
}

// With entries (set 1, binding 0) and (set 0, binding 0), a search for set 0 takes the second, and
// a search for set 2 falls back to the first.
const Material::BindingAndTexture* findTexture(const Material& material, uint32_t set, uint32_t binding) {
    const auto& entries = material.textures.get();
    const auto exact =
        std::find_if(entries.begin(), entries.end(), [&](const Material::BindingAndTexture& entry) {
            return entry.set == set && entry.binding == binding;
        });
    if (exact != entries.end())
        return &*exact;
    // A texture given for another set still binds by its binding number, as
    // materials whose set numbers do not match their program's have always
    // been drawn.
    const auto any =
        std::find_if(entries.begin(), entries.end(),
                     [&](const Material::BindingAndTexture& entry) { return entry.binding == binding; });
    return any == entries.end() ? nullptr : &*any;
}

} // namespace

uint32_t planMaterialBindGroups(std::span<const ShaderDescriptorSet> sets, const Material& material,
                                uint32_t frameSlot, const MaterialResourceQuery& resources,
                                std::vector<MaterialBindGroupPlan>& plans) {
    plans.clear();
    uint32_t unbound = 0;
    for (const ShaderDescriptorSet& set : sets) {
        if (std::none_of(set.bindings.begin(), set.bindings.end(), isMaterialsBinding))
            continue;
        // Added before its bindings are resolved, so a set whose resources are all missing still
        // yields a plan, with no bindings.
        MaterialBindGroupPlan& plan = plans.emplace_back(MaterialBindGroupPlan{.set = set.set});
        for (const ShaderResourceBinding& binding : set.bindings) {
            if (!isMaterialsBinding(binding))
                continue;
            // Counted as unbound up front and taken back once a resource is found, so the early
            // exits and the types handled by neither branch stay counted.
            ++unbound;
            if (binding.type == TarnGpu::ResourceBindingType::UniformBuffer) {
                const auto* entry = findUniformBuffer(material, set.set, binding.binding);
                if (!entry || !entry->buffer || !resources.hasBuffer(*entry->buffer))
                    continue;
                --unbound;
                const Buffer& buffer = *entry->buffer;
                // A host-visible buffer holds one copy per frame slot, one after the other.
                const uint64_t slotOffset = buffer.hostVisible.get() ? frameSlot * buffer.size.get() : 0;
                // Slot 1 of a host-visible buffer of 256 bytes, with an entry offset of 64 and a
                // block offset of 16, binds at 64 + 16 + 256 = 336.
                plan.bindings.push_back({.binding = binding.binding,
                                         .type = binding.type,
                                         .buffer = &buffer,
                                         .offset = entry->offset + binding.block.offset + slotOffset,
                                         .range = binding.block.size});
            } else if (binding.type == TarnGpu::ResourceBindingType::CombinedImageSampler) {
                const auto* entry = findTexture(material, set.set, binding.binding);
                if (!entry || !entry->texture || !resources.hasTexture(*entry->texture))
                    continue;
                --unbound;
                plan.bindings.push_back(
                    {.binding = binding.binding, .type = binding.type, .texture = entry->texture});
            }
        }
    }
    return unbound;
}

} // namespace Aurel::Render
