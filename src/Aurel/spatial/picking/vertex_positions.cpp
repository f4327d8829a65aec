/*
 * Decodes positions and indices from raw bytes. The constructor settles the size of one position
 * and the stride, and both the reads and the count build on them; a size of 0 makes every read
 * empty and the count 0.
 */
#include "Aurel/spatial/picking/vertex_positions.h"

#include <algorithm>
#include <cstring>

namespace Aurel {

namespace {

uint64_t componentSize(TarnGpu::Format format) {
    switch (uint32_t(format)) {
    case uint32_t(VertexPositions::R8G8B8_UINT):
    case uint32_t(VertexPositions::R8G8B8_SINT):
        return 1;
    case uint32_t(VertexPositions::R16G16B16_UINT):
    case uint32_t(VertexPositions::R16G16B16_SINT):
        return 2;
    case uint32_t(VertexPositions::R32G32B32_UINT):
    case uint32_t(VertexPositions::R32G32B32_SINT):
    case uint32_t(VertexPositions::R32G32B32_SFLOAT):
        return 4;
    default:
        return 0;
    }
}

template <typename Component>
glm::vec3 readPosition(const std::byte* bytes) {
    Component c[3];
    // Copied because the bytes may not be aligned for Component.
    std::memcpy(c, bytes, sizeof(c));
    return {float(c[0]), float(c[1]), float(c[2])};
}

} // namespace

bool VertexPositions::isSupportedFormat(TarnGpu::Format format) {
    return componentSize(format) != 0;
}

VertexPositions::VertexPositions(std::span<const std::byte> data, TarnGpu::Format format, uint32_t offset,
                                 uint32_t stride)
    : m_data(data)
    , m_format(format)
    , m_offset(offset)
    , m_size(3 * componentSize(format)) {
    // Set in the body because m_stride is declared before m_size and would be initialised ahead of
    // it.
    m_stride = stride != 0 ? stride : m_size;
}

std::optional<glm::vec3> VertexPositions::operator[](uint64_t vertex) const {
    if (m_size == 0)
        return std::nullopt;
    // In 64 bits a 32-bit index times a 32-bit stride cannot wrap; the check
    // below is then exact.
    const uint64_t start = vertex * m_stride + m_offset;
    // Comparing the start first keeps the subtraction from wrapping. With 36 bytes, offset 0,
    // stride 12 and size 12, vertex 2 starts at 24 and just fits, while vertex 3 starts at 36 and
    // reads as nothing.
    if (vertex > UINT32_MAX || start > m_data.size() || m_data.size() - start < m_size)
        return std::nullopt;
    const std::byte* bytes = m_data.data() + start;
    switch (uint32_t(m_format)) {
    case uint32_t(R8G8B8_UINT):
        return readPosition<uint8_t>(bytes);
    case uint32_t(R8G8B8_SINT):
        return readPosition<int8_t>(bytes);
    case uint32_t(R16G16B16_UINT):
        return readPosition<uint16_t>(bytes);
    case uint32_t(R16G16B16_SINT):
        return readPosition<int16_t>(bytes);
    case uint32_t(R32G32B32_UINT):
        return readPosition<uint32_t>(bytes);
    case uint32_t(R32G32B32_SINT):
        return readPosition<int32_t>(bytes);
    default:
        return readPosition<float>(bytes);
    }
}

uint64_t VertexPositions::vertexCount() const {
    if (m_size == 0 || m_data.size() < m_offset + m_size)
        return 0;
    if (m_stride == 0)
        return 0;
    // The last vertex needs room for its position only, not a full stride: 40 bytes, offset 4,
    // stride 16 and size 12 give 24 / 16 + 1 = 2. The cap matches the highest vertex operator[]
    // accepts.
    return std::min<uint64_t>((m_data.size() - m_offset - m_size) / m_stride + 1, uint64_t(UINT32_MAX) + 1);
}

// Does not check i; the caller must keep it below size().
uint32_t VertexIndices::operator[](uint64_t i) const {
    uint32_t index;
    std::memcpy(&index, m_data.data() + i * sizeof(uint32_t), sizeof(index));
    return index;
}

} // namespace Aurel
