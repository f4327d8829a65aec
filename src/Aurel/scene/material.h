#pragma once

#include "TarnBindings/connection_handle.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel {

class Buffer;
class ShaderProgram;
class Texture;

// What a mesh is drawn with: a shader program and the textures and uniform
// buffers bound to its descriptor sets.
class Material : public TarnFoundation::Object {
public:
    struct BindingAndTexture {
        uint32_t set = 0;
        uint32_t binding = 0;
        Texture* texture = nullptr;

        friend bool operator==(const BindingAndTexture&, const BindingAndTexture&) = default;
    };

    struct BindingAndUBO {
        uint32_t set = 0;
        uint32_t binding = 0;
        uint32_t offset = 0; // byte offset of the binding's data in the buffer
        Buffer* buffer = nullptr;

        friend bool operator==(const BindingAndUBO&, const BindingAndUBO&) = default;
    };

    // Gives the contents of the uniform buffer bound at (set, binding); called
    // by the renderer every frame.
    using UniformDataGenerator = std::function<std::vector<std::byte>(uint32_t set, uint32_t binding)>;

    Material();
    // Emits `destroyed` last thing before the members go.
    ~Material() override;

    void setUniformDataGenerator(UniformDataGenerator generator);
    const UniformDataGenerator& uniformDataGenerator() const noexcept { return m_uniformDataGenerator; }

    // Replace the entry bound at (set, binding), keeping its place, or append
    // one; either way the property reports one change.
    void setTexture(uint32_t set, uint32_t binding, Texture* texture);
    void setUniformBuffer(uint32_t set, uint32_t binding, Buffer* buffer, uint32_t offset = 0);

    // Not owned. A program that is destroyed while in use is dropped (the
    // material then draws with none).
    TarnBindings::Property<ShaderProgram*> shaderProgram{nullptr};
    // Not owned. An entry whose texture or buffer is destroyed leaves the
    // list.
    TarnBindings::Property<std::vector<BindingAndTexture>> textures;
    TarnBindings::Property<std::vector<BindingAndUBO>> uniformBuffers;

    // The program was replaced or learnt a new interface, or the uniform data
    // generator was set: pipelines and bind groups must be built again.
    TarnBindings::Signal<Material*> materialChanged;
    // A texture or uniform buffer entry was set.
    TarnBindings::Signal<Material*> bindingsChanged;
    TarnBindings::Signal<Material*> destroyed;

private:
    void onShaderProgramChanged(ShaderProgram* program);
    void followTextures();
    void followUniformBuffers();

    std::shared_ptr<spdlog::logger> m_logger;
    UniformDataGenerator m_uniformDataGenerator;
    TarnBindings::ConnectionHandle m_programInfoConnection;
    TarnBindings::ConnectionHandle m_programDestroyedConnection;
    std::vector<TarnBindings::ConnectionHandle> m_textureConnections;
    std::vector<TarnBindings::ConnectionHandle> m_bufferConnections;
};

} // namespace Aurel
