/*
 * Works out where a mesh's vertex positions lie, which ranges its draws read and what sphere
 * encloses them, all from CPU copies of the buffers. Signals from the mesh, its buffers and the
 * material only mark two cached answers stale and emit `changed`; the work is done when an answer
 * is next asked for. The position lookup comes first, since both the triangle source and a sphere
 * computed from vertices are built on it. Connections are renewed whenever the mesh, its buffer
 * list or the material is replaced.
 */
#include "Aurel/scene/mesh_renderer.h"

#include "Aurel/scene/buffer.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/shader_program.h"
#include "TarnFoundation/logging.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <span>
#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

std::shared_ptr<spdlog::logger> logger() {
    return TarnFoundation::createLogger("Aurel");
}

std::span<const std::byte> bytesOf(const Buffer* buffer) {
    // A missing buffer reads as an empty one. Otherwise the result is a view into the buffer's own
    // data, not a copy.
    if (!buffer)
        return {};
    return buffer->data.get();
}

// The layout of `binding` in the mesh's vertex format; its position there is
// also the index of the mesh's vertex buffer for it.
std::optional<size_t> layoutIndex(const TarnGpu::VertexOptions& format, uint32_t binding) {
    // With layouts for bindings 0 and 3, binding 3 gives index 1. If a binding is listed twice,
    // the first one counts.
    for (size_t i = 0; i < format.buffers.size(); ++i)
        if (format.buffers[i].binding == binding)
            return i;
    return std::nullopt;
}

// The vertex data of the layout at `index`, from the mesh's offset for it on.
std::span<const std::byte> vertexData(const Mesh& mesh, size_t index) {
    const std::vector<Buffer*>& buffers = mesh.vertexBuffers.get();
    if (index >= buffers.size())
        return {};
    std::span<const std::byte> data = bytesOf(buffers[index]);
    const std::vector<uint64_t>& offsets = mesh.vertexBufferOffsets.get();
    const uint64_t offset = index < offsets.size() ? offsets[index] : 0;
    // An offset past the end gives an empty span, where subspan itself would be undefined: offset
    // 100 in 64 bytes is clamped to 64.
    return data.subspan(size_t(std::min<uint64_t>(offset, data.size())));
}

} // namespace

MeshRenderer::MeshRenderer() {
    entity.valueChanged.connect([this](Entity*) { markChanged(); });
    // The mesh and the material need handlers of their own because their signals must be followed
    // too; the other properties only make the caches stale.
    mesh.valueChanged.connect([this](Mesh* newMesh) { onMeshReplaced(newMesh); });
    material.valueChanged.connect([this](Material* newMaterial) { onMaterialReplaced(newMaterial); });
    drawCommands.valueChanged.connect([this](const auto&) { markChanged(); });
    localBoxMin.valueChanged.connect([this](const auto&) { markChanged(); });
    localBoxMax.valueChanged.connect([this](const auto&) { markChanged(); });
}

// The mesh, its buffers and the material are not owned and may live on, so their signals must stop
// calling into this object.
MeshRenderer::~MeshRenderer() {
    disconnect(m_meshConnections);
    disconnect(m_bufferConnections);
    disconnect(m_materialConnections);
}

void MeshRenderer::disconnect(std::vector<TarnBindings::ConnectionHandle>& connections) {
    for (auto& connection : connections)
        connection.disconnect();
    connections.clear();
}

// The flags are set before the signal, so a listener that asks for the sphere at once gets a fresh
// one.
void MeshRenderer::markChanged() {
    m_infoStale = true;
    m_sphereStale = true;
    changed.emit(this);
}

void MeshRenderer::onMeshReplaced(Mesh* newMesh) {
    disconnect(m_meshConnections);
    if (newMesh) {
        m_meshConnections.push_back(newMesh->changed.connect([this](Mesh*) {
            // The mesh may now hold other buffers. Mesh::setVertices and Mesh::setIndices destroy
            // the ones they made earlier only after this signal, so the old connections are cut
            // while those buffers still exist.
            connectMeshBuffers();
            markChanged();
        }));
        m_meshConnections.push_back(newMesh->destroyed.connect([this](Mesh* gone) {
            // Setting null runs onMeshReplaced again, which drops the connections to the dying
            // mesh and its buffers. The comparison protects a mesh that has already taken its
            // place.
            if (mesh.get() == gone && !mesh.isReadOnly())
                mesh.set(nullptr);
        }));
    }
    connectMeshBuffers();
    markChanged();
}

// The cached answers read the buffers' contents, so new contents make them stale too.
void MeshRenderer::connectMeshBuffers() {
    disconnect(m_bufferConnections);
    const Mesh* current = mesh.get();
    if (!current)
        return;
    // A copy, so that the index buffer can be added and handled in the same loop; it is null for a
    // mesh without indices.
    std::vector<Buffer*> buffers = current->vertexBuffers.get();
    buffers.push_back(current->indexBuffer.get());
    for (Buffer* buffer : buffers) {
        if (!buffer)
            continue;
        m_bufferConnections.push_back(buffer->changed.connect([this](Buffer*) { markChanged(); }));
    }
}

void MeshRenderer::onMaterialReplaced(Material* newMaterial) {
    disconnect(m_materialConnections);
    if (newMaterial) {
        // Only materialChanged matters here, as it also passes on new shader interfaces, which
        // decide where the positions are. Texture and uniform buffer changes leave both cached
        // answers valid.
        m_materialConnections.push_back(
            newMaterial->materialChanged.connect([this](Material*) { markChanged(); }));
        m_materialConnections.push_back(newMaterial->destroyed.connect([this](Material* gone) {
            if (material.get() == gone && !material.isReadOnly())
                material.set(nullptr);
        }));
    }
    markChanged();
}

MeshRenderer::TriangleParsingInfo MeshRenderer::triangleParsingInfo() const {
    // A failed search is cached like a successful one, so its warning is not repeated on every
    // call.
    if (m_infoStale) {
        m_triangleParsingInfo = computeTriangleParsingInfo();
        m_infoStale = false;
    }
    return m_triangleParsingInfo;
}

// Follows a chain: shader input, its location, the vertex attribute there, that attribute's
// binding, the layout for the binding and the buffer at the layout's index. `info` is filled only
// once every link is found, so any early return leaves binding at -1. A missing program or mesh is
// a normal state and is not logged.
MeshRenderer::TriangleParsingInfo MeshRenderer::computeTriangleParsingInfo() const {
    TriangleParsingInfo info;
    const Material* currentMaterial = material.get();
    const Mesh* currentMesh = mesh.get();
    const ShaderProgram* program = currentMaterial ? currentMaterial->shaderProgram.get() : nullptr;
    if (!program || !currentMesh)
        return info;

    // An HLSL shader names its position by semantic; GLSL has none and names the input.
    const std::vector<ShaderVertexInput>& inputs = program->vertexAttributes();
    const auto input = std::find_if(inputs.begin(), inputs.end(), [](const ShaderVertexInput& i) {
        // The name counts only when there is no semantic: an input named "vertexPosition" with the
        // semantic "NORMAL" is passed over.
        return i.semantic.empty() ? i.name == "vertexPosition" : i.semantic == "POSITION";
    });
    if (input == inputs.end()) {
        SPDLOG_LOGGER_WARN(logger(), "Unable to find vertexPosition attribute to compute mesh local BV");
        return info;
    }

    const TarnGpu::VertexOptions& format = currentMesh->vertexFormat.get();
    const auto attribute =
        std::find_if(format.attributes.begin(), format.attributes.end(),
                     [&](const TarnGpu::VertexAttribute& a) { return a.location == input->location; });
    if (attribute == format.attributes.end()) {
        SPDLOG_LOGGER_WARN(logger(),
                           "Unable to find vertexPosition attribute in vertexFormat for location {}. Unable "
                           "to compute mesh local BV",
                           input->location);
        return info;
    }

    const std::optional<size_t> layout = layoutIndex(format, attribute->binding);
    if (!layout) {
        SPDLOG_LOGGER_WARN(
            logger(),
            "Unable to find binding for vertexPosition attribute in vertexFormat for binding idx {}. "
            "Unable to compute mesh local BV",
            attribute->binding);
        return info;
    }

    if (!VertexPositions::isSupportedFormat(attribute->format)) {
        SPDLOG_LOGGER_WARN(
            logger(),
            "VertexPosition attribute has unexpected Format type {}. Unable to compute mesh local BV",
            uint32_t(attribute->format));
        return info;
    }

    const std::vector<Buffer*>& buffers = currentMesh->vertexBuffers.get();
    // Buffers are matched by the layout's index, not by the binding number: if binding 2 is the
    // second layout, its data is in buffers[1] while info.binding becomes 2.
    if (*layout >= buffers.size() || !buffers[*layout]) {
        SPDLOG_LOGGER_WARN(
            logger(),
            "Unable to find vertex data for vertexPosition attribute with binding {}. Unable to "
            "compute mesh local BV",
            attribute->binding);
        return info;
    }

    info.format = attribute->format;
    info.binding = int32_t(attribute->binding);
    info.offset = attribute->offset;
    info.stride = format.buffers[*layout].stride;
    info.indexed = currentMesh->indexBuffer.get() != nullptr;
    return info;
}

std::optional<TriangleSource> MeshRenderer::triangleSource(TarnGpu::PrimitiveTopology topology) const {
    const TriangleParsingInfo info = triangleParsingInfo();
    const Mesh* currentMesh = mesh.get();
    // Must come before the cast below, which would turn -1 into a huge binding number.
    if (info.binding < 0 || !currentMesh)
        return std::nullopt;
    const std::optional<size_t> layout = layoutIndex(currentMesh->vertexFormat.get(), uint32_t(info.binding));
    if (!layout)
        return std::nullopt;

    TriangleSource source;
    source.positions =
        VertexPositions(vertexData(*currentMesh, *layout), info.format, info.offset, info.stride);
    // Without an index buffer, `indices` keeps its default.
    if (info.indexed)
        source.indices = VertexIndices(bytesOf(currentMesh->indexBuffer.get()));
    source.topology = topology;
    return source;
}

std::vector<VertexRange> MeshRenderer::drawRanges() const {
    std::vector<VertexRange> ranges;
    const std::vector<DrawCommand>& commands = drawCommands.get();
    if (!commands.empty()) {
        ranges.reserve(commands.size());
        // Explicit commands are taken one for one, without a check against the mesh; instancing
        // and scissor play no part in what is read.
        for (const DrawCommand& command : commands)
            ranges.push_back(
                {.first = command.first, .count = command.count, .vertexOffset = command.vertexOffset});
        return ranges;
    }

    const Mesh* currentMesh = mesh.get();
    if (!currentMesh)
        return ranges;
    uint64_t count = 0;
    if (const Buffer* indices = currentMesh->indexBuffer.get()) {
        // Indices are 32 bits wide, so 144 bytes make 36 of them; a partial index at the end is
        // dropped by the division.
        count = indices->size.get() / sizeof(uint32_t);
    } else {
        // The first binding read per vertex decides how many vertices there are.
        const TarnGpu::VertexOptions& format = currentMesh->vertexFormat.get();
        const std::vector<Buffer*>& buffers = currentMesh->vertexBuffers.get();
        for (size_t i = 0; i < format.buffers.size() && i < buffers.size(); ++i) {
            // Per-instance data says nothing about the number of vertices.
            if (format.buffers[i].inputRate != TarnGpu::VertexRate::Vertex)
                continue;
            if (buffers[i] && format.buffers[i].stride > 0)
                count = buffers[i]->size.get() / format.buffers[i].stride;
            // Stops at the first per-vertex layout even if its buffer is null or its stride 0; the
            // count then stays 0. A buffer of 1152 bytes with stride 32 gives 36 vertices.
            break;
        }
    }
    // A mesh without usable buffers still gives one range, with count 0. Larger counts are
    // clamped, since a plain cast would wrap to a small number.
    ranges.push_back(
        {.first = 0, .count = uint32_t(std::min<uint64_t>(count, UINT32_MAX)), .vertexOffset = 0});
    return ranges;
}

BoundingSphere MeshRenderer::localBoundingSphere() const {
    // Runs even when the sphere is cached or comes from an explicit box, so both caches are up to
    // date after this call.
    const TriangleParsingInfo info = triangleParsingInfo();
    if (m_sphereStale) {
        m_localBoundingSphere = computeLocalBoundingSphere(info);
        m_sphereStale = false;
    }
    return m_localBoundingSphere;
}

BoundingSphere MeshRenderer::computeLocalBoundingSphere(const TriangleParsingInfo& info) const {
    const glm::vec3 boxMin = localBoxMin.get();
    const glm::vec3 boxMax = localBoxMax.get();
    // One non-zero component is enough: a box from (0, 0, 0) to (1, 1, 1) is used and the vertices
    // are not read. All zeros mean that no box is set.
    if (boxMin != glm::vec3(0.0f) || boxMax != glm::vec3(0.0f))
        return sphereAroundBox(BoundingBox{boxMin, boxMax});

    if (info.binding < 0)
        return BoundingSphere{};
    if (!VertexPositions::isSupportedFormat(info.format))
        SPDLOG_LOGGER_WARN(logger(), "Unsupported vertex format {}. Unable to compute mesh local BV",
                           uint32_t(info.format));

    // The topology has no effect on the sphere, as only the positions and indices of the source
    // are passed on.
    const std::optional<TriangleSource> source = triangleSource(TarnGpu::PrimitiveTopology::TriangleList);
    if (!source)
        return BoundingSphere{};
    const std::vector<VertexRange> ranges = drawRanges();
    // The qualifier is needed because the member function of the same name hides the free one.
    return Aurel::localBoundingSphere(source->positions, source->indices, ranges);
}

} // namespace Aurel
