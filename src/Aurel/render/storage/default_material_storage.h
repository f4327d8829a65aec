#pragma once

#include "Aurel/render/storage/resource_storage.h"
#include "Aurel/scene/material.h"
#include "TarnGpu/bind_group.h"

#include <array>
#include <vector>

namespace Aurel {
class Buffer;
class Material;
class Texture;
} // namespace Aurel

namespace Aurel::Render {
struct ShaderProgramResource;
}

namespace Aurel {

// The GPU side of a material: the resource of the program it draws with (the
// algorithm's null program when the material names none) and its bind groups
// per frame slot, which the render algorithm builds, with what they bind.
struct MaterialResource {
    struct BoundBuffer {
        const Buffer* buffer = nullptr;
        TarnGpu::Handle<TarnGpu::Buffer_t> handle;
    };
    struct BoundTexture {
        const Texture* texture = nullptr;
        TarnGpu::Handle<TarnGpu::TextureView_t> view;
        TarnGpu::Handle<TarnGpu::Sampler_t> sampler;
    };

    const Render::ShaderProgramResource* shaderProgram = nullptr;
    // The material's generator as the last hand-over found it: the render
    // side runs it every frame without reaching the material.
    Material::UniformDataGenerator uniformDataGenerator;
    std::array<std::vector<TarnGpu::BindGroup>, 2> bindGroups;
    // The GPU objects the bind groups name: when one is replaced, they are
    // built again.
    std::vector<BoundBuffer> boundBuffers;
    std::vector<BoundTexture> boundTextures;
    // A binding was left out because its buffer or texture had no GPU side
    // yet: tried again when one appears.
    bool incomplete = false;
    // A binding the program reads has nothing bound (the material names
    // nothing for it, or what it named is gone): its draws are left out, as
    // they would read a descriptor that was never written.
    bool unbound = false;
    // The buffer and texture storages' generations the bind groups were
    // checked against.
    uint64_t bufferGeneration = 0;
    uint64_t textureGeneration = 0;
};

// The materials of the scene. An update re-resolves the program and gives up
// the bind groups, for the algorithm to build again.
class DefaultMaterialStorage : public Render::ResourceStorage<Material, MaterialResource> {
public:
    explicit DefaultMaterialStorage(Renderer& renderer);
    ~DefaultMaterialStorage();

    void add(Material* material);
    void update(Material* material);
    void remove(const Material* material);
    void releaseAll();

    // The program resource is going away: materials drawing with it keep no
    // pointer to it and give up their bind groups.
    void forgetShaderProgram(const Render::ShaderProgramResource* program);
    // Gives up the bind groups of one resource through the deferred deleter.
    void releaseBindGroups(MaterialResource& resource);

private:
    const Render::ShaderProgramResource* resolveProgram(const Material& material) const;

    std::shared_ptr<spdlog::logger> m_logger;
};

} // namespace Aurel
