/*
 * Keeps a material's shader program, textures and uniform buffers as pointers it does not own and
 * turns changes to them into two signals: materialChanged for the program and the data generator,
 * bindingsChanged for the two lists. Setters write to the properties, whose valueChanged handlers
 * renew the connections to the referenced objects and then emit. When a referenced object reports
 * its destruction, the handler edits the same property, so a removal travels the same path as any
 * other change.
 */
#include "Aurel/scene/material.h"

#include "Aurel/scene/buffer.h"
#include "Aurel/scene/shader_program.h"
#include "Aurel/scene/texture.h"
#include "TarnFoundation/logging.h"

#include <algorithm>

namespace Aurel {

namespace {

// Replaces the entry with the same (set, binding) in place or appends it, and
// assigns the whole list once, so observers hear of one change.
template <typename Entry>
void setEntry(TarnBindings::Property<std::vector<Entry>>& property, Entry entry) {
    std::vector<Entry> entries = property.get();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& existing) {
        return existing.set == entry.set && existing.binding == entry.binding;
    });
    // Only the slot decides, not the content: with entries at (0, 0) and (0, 1), a new entry for
    // (0, 1) overwrites the second, while one for (1, 1) is appended as a third.
    if (it != entries.end())
        *it = entry;
    else
        entries.push_back(entry);
    property.set(std::move(entries));
}

void disconnectAll(std::vector<TarnBindings::ConnectionHandle>& connections) {
    for (TarnBindings::ConnectionHandle& connection : connections)
        connection.disconnect();
    connections.clear();
}

// Takes every entry whose `member` is `gone` out of the list, in one change.
template <typename Entry, typename Target>
void dropEntriesOf(TarnBindings::Property<std::vector<Entry>>& property, Target* Entry::*member,
                   const Target* gone) {
    std::vector<Entry> entries = property.get();
    // A texture bound at two slots has two connections, yet the first call removes both entries.
    // The count check keeps a call that finds nothing from assigning the property.
    if (std::erase_if(entries, [&](const Entry& entry) { return entry.*member == gone; }) > 0)
        property.set(std::move(entries));
}

} // namespace

Material::Material()
    : m_logger(TarnFoundation::createLogger("material")) {
    shaderProgram.valueChanged.connect([this](ShaderProgram* program) { onShaderProgramChanged(program); });
    textures.valueChanged.connect([this](const auto&) {
        followTextures();
        bindingsChanged.emit(this);
    });
    uniformBuffers.valueChanged.connect([this](const auto&) {
        followUniformBuffers();
        bindingsChanged.emit(this);
    });
}

// The program, textures and buffers may outlive the material and their slots capture `this`, so
// those connections are cut before `destroyed` goes out.
Material::~Material() {
    m_programInfoConnection.disconnect();
    m_programDestroyedConnection.disconnect();
    disconnectAll(m_textureConnections);
    disconnectAll(m_bufferConnections);
    destroyed.emit(this);
}

// Entries never name a texture or buffer that is gone: the render side would
// look it up by a dangling address.
void Material::followTextures() {
    disconnectAll(m_textureConnections);
    for (const BindingAndTexture& entry : textures.get()) {
        if (!entry.texture)
            continue;
        m_textureConnections.push_back(entry.texture->destroyed.connect([this](Texture* gone) {
            if (!textures.isReadOnly())
                dropEntriesOf(textures, &BindingAndTexture::texture, gone);
        }));
    }
}

void Material::followUniformBuffers() {
    disconnectAll(m_bufferConnections);
    for (const BindingAndUBO& entry : uniformBuffers.get()) {
        if (!entry.buffer)
            continue;
        m_bufferConnections.push_back(entry.buffer->destroyed.connect([this](Buffer* gone) {
            if (!uniformBuffers.isReadOnly())
                dropEntriesOf(uniformBuffers, &BindingAndUBO::buffer, gone);
        }));
    }
}

void Material::setUniformDataGenerator(UniformDataGenerator generator) {
    m_uniformDataGenerator = std::move(generator);
    materialChanged.emit(this);
}

// A null texture keeps its entry in the list; followTextures just makes no connection for it.
void Material::setTexture(uint32_t set, uint32_t binding, Texture* texture) {
    setEntry(textures, BindingAndTexture{.set = set, .binding = binding, .texture = texture});
}

// `offset` is not part of the key: the same buffer at a new offset replaces the entry in that
// slot.
void Material::setUniformBuffer(uint32_t set, uint32_t binding, Buffer* buffer, uint32_t offset) {
    setEntry(uniformBuffers,
             BindingAndUBO{.set = set, .binding = binding, .offset = offset, .buffer = buffer});
}

// Cutting the old connections first stops a replaced program from still causing materialChanged. A
// null program leaves no connections but is announced all the same.
void Material::onShaderProgramChanged(ShaderProgram* program) {
    m_programInfoConnection.disconnect();
    m_programDestroyedConnection.disconnect();
    if (program) {
        m_programInfoConnection =
            program->shaderInfoChanged.connect([this](ShaderProgram*) { materialChanged.emit(this); });
        // Keeps the material from pointing at a program that is gone.
        m_programDestroyedConnection = program->destroyed.connect([this](ShaderProgram* gone) {
            if (shaderProgram.get() == gone && !shaderProgram.isReadOnly())
                shaderProgram.set(nullptr);
        });
    }
    materialChanged.emit(this);
}

} // namespace Aurel
