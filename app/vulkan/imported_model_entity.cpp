/*
 * Turns a prepared model into an entity tree ready to draw and pick. Each primitive becomes a
 * child entity with transform, mesh, renderer and picking volume, and all meshes share one vertex
 * buffer. Drawing a primitive asks for its material, which in turn asks for its textures; both are
 * cached, so later primitives reuse them. The returned root entity owns everything made here,
 * while the programs and environment maps are only referenced. The prepared model is used up on
 * the way, its large arrays being moved out where possible.
 */
#include "imported_model_entity.h"

#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "Aurel/scene/texture_2d.h"
#include "Aurel/core/layer_manager.h"
#include "Aurel/spatial/transform.h"
#include "Aurel/spatial/picking/triangle_bounding_volume.h"
#include "environment_maps.h"
#include "metal_rough_material.h"

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace all {

// Describes one interleaved buffer. Offsets and stride follow the struct by themselves, but the
// location numbers must agree with the vertex inputs of the programs that draw these meshes.
TarnGpu::VertexOptions importedVertexFormat() {
    using TarnGpu::Format;
    return {.buffers = {{.binding = 0, .stride = uint32_t(sizeof(ImportedVertex))}},
            .attributes = {
                {.location = 0,
                 .binding = 0,
                 .format = Format::R32G32B32_SFLOAT,
                 .offset = uint32_t(offsetof(ImportedVertex, position))},
                {.location = 1,
                 .binding = 0,
                 .format = Format::R32G32B32_SFLOAT,
                 .offset = uint32_t(offsetof(ImportedVertex, normal))},
                {.location = 2,
                 .binding = 0,
                 .format = Format::R32G32_SFLOAT,
                 .offset = uint32_t(offsetof(ImportedVertex, texCoord0))},
                {.location = 3,
                 .binding = 0,
                 .format = Format::R32G32B32A32_SFLOAT,
                 .offset = uint32_t(offsetof(ImportedVertex, tangent))},
                {.location = 4,
                 .binding = 0,
                 .format = Format::R32G32_SFLOAT,
                 .offset = uint32_t(offsetof(ImportedVertex, texCoord1))},
                {.location = 5,
                 .binding = 0,
                 .format = Format::R32G32B32A32_SFLOAT,
                 .offset = uint32_t(offsetof(ImportedVertex, color))},
            }};
}

namespace {

// Two triangles over the whole view, in clip coordinates, that need no
// clipping; the sky program puts them at the far plane.
void addSky(Aurel::Entity& model, const Aurel::LayerManager& layers, Aurel::SpirVShaderProgram* program,
            const EnvironmentMaps& environment) {
    auto* sky = model.addChildEntity(std::make_unique<Aurel::Entity>());
    sky->setObjectName("Sky");
    sky->layerMask.set(layers.layerMask({"Sky"}));
    auto* mesh = model.addChild(std::make_unique<Aurel::Mesh>());
    mesh->setObjectName("Sky Mesh");
    // Six x, y pairs: the triangles (-1,-1), (1,-1), (1,1) and (-1,-1), (1,1), (-1,1) share a
    // diagonal and cover the square. Two floats per corner give the stride of 8 below.
    const std::array<float, 12> corners = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    std::vector<std::byte> bytes(sizeof corners);
    std::memcpy(bytes.data(), corners.data(), sizeof corners);
    mesh->setVertices({bytes});
    mesh->setVertexFormat(
        {.buffers = {{.binding = 0, .stride = 8}},
         .attributes = {
             {.location = 0, .binding = 0, .format = TarnGpu::Format::R32G32_SFLOAT, .offset = 0}}});
    // The first component tells the sky program whether real maps are bound; a whole vec4 is
    // uploaded, 16 bytes.
    const glm::vec4 flags(environment.present ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
    std::vector<std::byte> block(sizeof flags);
    std::memcpy(block.data(), &flags, sizeof flags);
    auto* buffer = model.addChild(std::make_unique<Aurel::UniformBuffer>(std::move(block)));
    auto* material = model.addChild(std::make_unique<Aurel::Material>());
    material->setObjectName("Sky Material");
    material->shaderProgram.set(program);
    material->setUniformBuffer(3, 0, buffer);
    // The specular map doubles as the sky picture. Without the maps it is the blank texel, still a
    // valid binding.
    material->setTexture(4, 0, environment.specular);
    auto* renderer = sky->addComponent(std::make_unique<Aurel::MeshRenderer>());
    renderer->mesh.set(mesh);
    renderer->material.set(material);
    // Its corners are no positions in the scene: the box stands in for them.
    renderer->localBoxMin.set(glm::vec3(-1.0f, -1.0f, 0.0f));
    renderer->localBoxMax.set(glm::vec3(1.0f, 1.0f, 0.0f));
}

using SamplerKey = std::tuple<int, int, int, int>;
// Samplers with equal settings give equal keys, so they share a texture even when they are
// separate objects. The tuple also supplies the ordering that the map and sets below need.
SamplerKey samplerKey(const all::ImportedSampler& sampler) {
    return {int(sampler.wrapS), int(sampler.wrapT), int(sampler.magFilter), int(sampler.minFilter)};
}

TarnGpu::AddressMode addressModeOf(all::ImportedWrap wrap) {
    switch (wrap) {
    case all::ImportedWrap::ClampToEdge:
        return TarnGpu::AddressMode::ClampToEdge;
    case all::ImportedWrap::MirroredRepeat:
        return TarnGpu::AddressMode::MirroredRepeat;
    // Repeat leaves the switch and shares the final return with any value outside the enum.
    case all::ImportedWrap::Repeat:
        break;
    }
    return TarnGpu::AddressMode::Repeat;
}

// True when the minification reads the mip levels.
bool applySampler(Aurel::Texture& texture, const all::ImportedSampler& sampler) {
    using all::ImportedFilter;
    using TarnGpu::FilterMode;
    using TarnGpu::MipmapFilterMode;
    texture.addressModeU.set(addressModeOf(sampler.wrapS));
    texture.addressModeV.set(addressModeOf(sampler.wrapT));
    texture.magFilter.set(sampler.magFilter == ImportedFilter::Nearest ? FilterMode::Nearest
                                                                       : FilterMode::Linear);
    const ImportedFilter min = sampler.minFilter;
    // The imported filter packs two choices into one value, split here and below.
    // NearestMipmapLinear, for instance, picks the nearest texel within a level, blends linearly
    // between levels and makes the function return true.
    const bool nearestTexel = min == ImportedFilter::Nearest || min == ImportedFilter::NearestMipmapNearest ||
                              min == ImportedFilter::NearestMipmapLinear;
    texture.minFilter.set(nearestTexel ? FilterMode::Nearest : FilterMode::Linear);
    const bool betweenLevels =
        min == ImportedFilter::NearestMipmapLinear || min == ImportedFilter::LinearMipmapLinear;
    texture.mipmapFilter.set(betweenLevels ? MipmapFilterMode::Linear : MipmapFilterMode::Nearest);
    // The caller uses this answer to decide whether to keep the smaller levels, so it must be
    // false for the two plain filters.
    return min != ImportedFilter::Nearest && min != ImportedFilter::Linear;
}

} // namespace

// Indices are used as they come: a primitive's material must lie within the model's materials, and
// a texture slot within its textures, where a negative slot means no image.
ImportedModelEntity buildImportedModelEntity(PreparedModel&& model, const Aurel::LayerManager& layers,
                                             const ImportedModelPrograms& programs,
                                             const EnvironmentMaps& environment) {
    ImportedModelEntity built;
    built.entity = std::make_unique<Aurel::Entity>();
    Aurel::Entity& root = *built.entity;
    root.setObjectName("Model Entity");

    // The engine's texture carries its sampler, so an image read with two
    // samplers becomes two textures; each is made on first use, the last one
    // of a prepared image taking its texels.
    std::map<std::pair<int, SamplerKey>, Aurel::Texture*> textures;
    // Counts the distinct samplers each image is read with, so that textureFor knows when it makes
    // the last texture of an image. With a repeating and a clamping sampler on image 0 the count
    // is 2: the first texture copies the texels, the second takes them.
    std::vector<int> uses(model.textures.size(), 0);
    for (const PreparedMaterial& prepared : model.materials) {
        // Several roles of one material may name the same image and sampler; the set reduces them
        // to one key, and the map does the same across materials.
        std::set<std::pair<int, SamplerKey>> seen;
        for (int role = 0; role < kTextureRoles; ++role)
            if (const int slot = prepared.textures[std::size_t(role)]; slot >= 0)
                seen.insert({slot, samplerKey(textureOf(prepared.source, TextureRole(role)).sampler)});
        for (const auto& key : seen)
            if (!textures.contains(key)) {
                // The null entry marks the key as counted; textureFor fills it in later.
                textures.emplace(key, nullptr);
                // Materials that no primitive draws are counted as well. That can leave a count
                // above zero at the end, which costs a copy but never takes texels that are still
                // needed.
                ++uses[std::size_t(key.first)];
            }
    }
    const auto textureFor = [&](int slot, const all::ImportedSampler& sampler) {
        // A reference into the map, so that assigning to it below stores the new texture for later
        // calls. The key must be built as in the counting pass, or the use counts would no longer
        // match.
        Aurel::Texture*& texture = textures[{slot, samplerKey(sampler)}];
        if (texture)
            return texture;
        PreparedTexture& prepared = model.textures[std::size_t(slot)];
        auto* made = root.addChild(std::make_unique<Aurel::Texture2D>());
        made->setObjectName("Model Texture");
        made->format.set(prepared.srgb ? TarnGpu::Format::R8G8B8A8_SRGB : TarnGpu::Format::R8G8B8A8_UNORM);
        made->width.set(prepared.width);
        made->height.set(prepared.height);
        std::vector<uint8_t> texels =
            --uses[std::size_t(slot)] == 0 ? std::move(prepared.texels) : prepared.texels;
        // Without a mipmap form only the full-size level is read, so the
        // texture holds that level alone.
        if (applySampler(*made, sampler)) {
            made->mipLevels.set(prepared.levels);
        } else {
            // Cuts the data after the first level, which must therefore be the full-size one: 256
            // x 128 texels keep 131072 bytes. Only this texture's own array is cut, so another
            // texture of the same image still gets every level.
            texels.resize(std::size_t(prepared.width) * prepared.height * 4);
            made->mipLevels.set(1);
        }
        made->pixelData.set(std::move(texels));
        texture = made;
        return texture;
    };
    // Made on first use: a model of many materials may draw with few of them.
    std::vector<Aurel::Material*> materials(model.materials.size(), nullptr);
    const auto materialOf = [&](std::size_t index) {
        if (!materials[index]) {
            const PreparedMaterial& prepared = model.materials[index];
            // Starts out all null, and a role without an image stays null when the array is passed
            // on.
            std::array<Aurel::Texture*, kTextureRoles> bound{};
            for (std::size_t role = 0; role < bound.size(); ++role)
                if (prepared.textures[role] >= 0)
                    bound[role] = textureFor(prepared.textures[role],
                                             textureOf(prepared.source, TextureRole(role)).sampler);
            materials[index] =
                addMetalRoughMaterial(root, programs.surfaces, prepared.source, bound, environment);
        }
        return materials[index];
    };

    // One vertex buffer for the whole model: each mesh reads its own range.
    auto* vertices = root.addChild(std::make_unique<Aurel::VertexBuffer>(std::move(model.vertices)));
    vertices->setObjectName("Model Vertices");
    // The same format serves every mesh, since they all read the shared vertex buffer.
    const TarnGpu::VertexOptions format = importedVertexFormat();
    const uint32_t opaque = layers.layerMask({"Opaque"});
    const uint32_t blended = layers.layerMask({"Alpha"});
    built.parts.reserve(model.primitives.size());
    for (PreparedPrimitive& primitive : model.primitives) {
        auto* part = root.addChildEntity(std::make_unique<Aurel::Entity>());
        part->setObjectName(primitive.name);
        const PreparedMaterial& source = model.materials[primitive.material];
        // Only blended materials go to the "Alpha" layer; any other alpha mode is drawn with the
        // opaque parts.
        part->layerMask.set(source.source.alphaMode == ImportedAlphaMode::Blend ? blended : opaque);
        // The parts are direct children of the root, with no node hierarchy between, so this
        // matrix must already lead from the primitive's space to the model's.
        part->addComponent(std::make_unique<Aurel::Transform>())->localMatrix.set(primitive.world);

        auto* mesh = part->addChild(std::make_unique<Aurel::Mesh>());
        mesh->setObjectName(primitive.name.empty() ? std::string("Model Mesh") : primitive.name);
        mesh->vertexBuffers.set({vertices});
        // The offset makes the primitive's first vertex number 0 for its mesh, so the indices
        // count from there and not from the start of the shared buffer.
        mesh->vertexBufferOffsets.set({primitive.vertexByteOffset});
        mesh->indexBuffer.set(
            mesh->addChild(std::make_unique<Aurel::IndexBuffer>(std::move(primitive.indices))));
        mesh->vertexFormat.set(format);

        auto* renderer = part->addComponent(std::make_unique<Aurel::MeshRenderer>());
        renderer->mesh.set(mesh);
        // Primitives with the same material index receive the same material object, so changing it
        // later affects all of them.
        renderer->material.set(materialOf(primitive.material));
        auto* volume = part->addComponent(std::make_unique<Aurel::TriangleBoundingVolume>());
        // The volume takes its triangles from this renderer, whose mesh has been set above.
        volume->meshRenderer.set(renderer);
        volume->cacheTriangles.set(true);
        // Rays also hit triangles from behind, so a surface can be picked from either side.
        volume->cullBackFaces.set(false);
        // Parts are listed in the order of the primitives: part i was built from primitive i. The
        // sky is not among them.
        built.parts.push_back(renderer);
    }
    addSky(root, layers, programs.sky, environment);
    // An rvalue reference alone empties nothing, so this releases what was not moved out, such as
    // texels of images never drawn. It has to come after the last materialOf call, which still
    // reads the model.
    model = {};
    return built;
}

} // namespace all
