#pragma once

#include "TarnGpu/gpu_core.h"

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

namespace Aurel {

// Reads vertex positions out of the CPU copy of a vertex buffer. The data may
// come from a model file, so every read is checked against the end of the
// buffer: a vertex that does not lie wholly inside it reads as nothing.
class VertexPositions {
public:
    // Position formats that can be read: three 8-, 16- or 32-bit integer
    // components (unsigned or signed, converted to float as they are, without
    // normalisation) or three 32-bit floats.
    static constexpr TarnGpu::Format R8G8B8_UINT = TarnGpu::Format(27);
    static constexpr TarnGpu::Format R8G8B8_SINT = TarnGpu::Format(28);
    static constexpr TarnGpu::Format R16G16B16_UINT = TarnGpu::Format(88);
    static constexpr TarnGpu::Format R16G16B16_SINT = TarnGpu::Format(89);
    static constexpr TarnGpu::Format R32G32B32_UINT = TarnGpu::Format(104);
    static constexpr TarnGpu::Format R32G32B32_SINT = TarnGpu::Format(105);
    static constexpr TarnGpu::Format R32G32B32_SFLOAT = TarnGpu::Format::R32G32B32_SFLOAT;

    static bool isSupportedFormat(TarnGpu::Format format);

    VertexPositions() = default;
    // Vertex k's position starts at byte k * stride + offset; a stride of 0
    // means tightly packed positions.
    VertexPositions(std::span<const std::byte> data, TarnGpu::Format format, uint32_t offset,
                    uint32_t stride);

    // Nothing for an unsupported format and for a vertex beyond the data.
    std::optional<glm::vec3> operator[](uint64_t vertex) const;

    // How many vertices lie wholly inside the data.
    uint64_t vertexCount() const;

    TarnGpu::Format format() const { return m_format; }

private:
    std::span<const std::byte> m_data;
    TarnGpu::Format m_format = R32G32B32_SFLOAT;
    uint64_t m_offset = 0;
    uint64_t m_stride = 0;
    uint64_t m_size = 0; // bytes of one position; 0 for an unsupported format
};

// The 32-bit indices of an index buffer's CPU copy; trailing bytes that do not
// make a whole index are ignored.
class VertexIndices {
public:
    VertexIndices() = default;
    explicit VertexIndices(std::span<const std::byte> data)
        : m_data(data) {}

    uint64_t size() const { return m_data.size() / sizeof(uint32_t); }
    uint32_t operator[](uint64_t i) const;

private:
    std::span<const std::byte> m_data;
};

} // namespace Aurel
