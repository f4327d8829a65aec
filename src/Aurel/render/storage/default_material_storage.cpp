/*
 * Tracks, for each scene material, the shader program resource it resolves to and the bind groups
 * built for it. Adding and updating both discard the bind groups before resolving the program
 * again, so groups made for an earlier program are not kept. Bind groups leave through
 * releaseBindGroups, which defers their deletion and clears the record of what they bound.
 */
#include "Aurel/render/storage/default_material_storage.h"

#include "Aurel/scene/material.h"
#include "Aurel/render/render_algorithm.h"
#include "Aurel/render/renderer.h"
#include "TarnFoundation/logging.h"

#include <fmt/format.h>

namespace Aurel {

DefaultMaterialStorage::DefaultMaterialStorage(Renderer& renderer)
    : ResourceStorage(renderer)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

DefaultMaterialStorage::~DefaultMaterialStorage() {
    releaseAll();
}

void DefaultMaterialStorage::add(Material* material) {
    auto& slot = m_resources[material];
    if (!slot) {
        slot = std::make_unique<MaterialResource>();
        // The id is issued only with a new resource, so adding the same material again keeps its
        // id.
        issueId(material, slot.get());
    }
    releaseBindGroups(*slot);
    slot->shaderProgram = resolveProgram(*material);
    slot->uniformDataGenerator = material->uniformDataGenerator();
}

void DefaultMaterialStorage::update(Material* material) {
    MaterialResource* resource = find(material);
    if (!resource) {
        warnMissing(m_logger, "Material", material->objectName());
        return;
    }
    releaseBindGroups(*resource);
    resource->shaderProgram = resolveProgram(*material);
    resource->uniformDataGenerator = material->uniformDataGenerator();
}

void DefaultMaterialStorage::remove(const Material* material) {
    const auto it = m_resources.find(material);
    if (it == m_resources.end()) {
        warnMissing(m_logger, "Material", fmt::format("{}", fmt::ptr(material)));
        return;
    }
    // Must come before the erase, which would otherwise destroy the bind groups at once while a
    // frame may still be recording with them.
    releaseBindGroups(*it->second);
    retireId(material);
    m_resources.erase(it);
}

void DefaultMaterialStorage::releaseAll() {
    for (auto& [material, resource] : m_resources)
        releaseBindGroups(*resource);
    retireAllIds();
    m_resources.clear();
}

void DefaultMaterialStorage::forgetShaderProgram(const Render::ShaderProgramResource* program) {
    for (auto& [material, resource] : m_resources) {
        if (resource->shaderProgram == program) {
            // The material stays held without a program until a later add or update resolves one
            // again.
            resource->shaderProgram = nullptr;
            releaseBindGroups(*resource);
        }
    }
}

void DefaultMaterialStorage::releaseBindGroups(MaterialResource& resource) {
    for (auto& groups : resource.bindGroups) {
        // Skipping empty slots avoids looking up the calling thread's deleter when there is
        // nothing to hand over.
        if (groups.empty())
            continue;
        Render::ResourceDeleter& deleter = m_renderer->resourceDeleter();
        for (auto& group : groups)
            deleter.deleteLater(std::move(group));
        groups.clear();
    }
    resource.boundBuffers.clear();
    resource.boundTextures.clear();
    resource.incomplete = false;
    resource.unbound = false;
}

const Render::ShaderProgramResource* DefaultMaterialStorage::resolveProgram(const Material& material) const {
    const ShaderProgram* program = material.shaderProgram.get();
    if (!program) {
        if (RenderAlgorithm* algorithm = m_renderer->renderAlgorithm())
            program = algorithm->nullShaderProgram();
    }
    // Null when neither the material nor the algorithm names a program, or when the program
    // storage holds no resource for it.
    return program ? m_renderer->shaderPrograms().find(program) : nullptr;
}

} // namespace Aurel
