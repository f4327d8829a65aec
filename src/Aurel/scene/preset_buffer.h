#pragma once

#include "Aurel/scene/buffer.h"
#include "TarnBindings/expression.h"

#include <cstdint>
#include <vector>

namespace Aurel {

namespace Private {

// Holds the fixed values of a PresetBuffer. A base of its own so that the
// values exist before the Buffer part binds to them, and outlive it.
template <uint32_t MemoryUsage, uint32_t UsageA, uint32_t UsageB>
struct PresetBufferValues {
    TarnBindings::Property<TarnGpu::MemoryUsage> presetMemoryUsage{TarnGpu::MemoryUsage(MemoryUsage)};
    TarnBindings::Property<TarnGpu::BufferUsageFlags> presetUsage{
        TarnGpu::BufferUsageFlags::fromInt(UsageA | UsageB)};
};

} // namespace Private

// A buffer whose memory usage and usage are fixed by its type: both are bound
// to the preset values, so setting either throws ReadOnlyProperty.
template <uint32_t MemoryUsage, uint32_t UsageA, uint32_t UsageB>
class PresetBuffer : private Private::PresetBufferValues<MemoryUsage, UsageA, UsageB>, public Buffer {
    using Values = Private::PresetBufferValues<MemoryUsage, UsageA, UsageB>;

public:
    PresetBuffer()
        : Buffer(follow(this->presetMemoryUsage), follow(this->presetUsage)) {}
    explicit PresetBuffer(std::vector<std::byte> initialData)
        : PresetBuffer() {
        data.set(std::move(initialData));
    }

private:
    template <typename T>
    static TarnBindings::Property<T> follow(TarnBindings::Property<T>& source) {
        return TarnBindings::makeBoundProperty([](const T& value) { return value; }, source);
    }
};

// GPU-only buffers filled by transfers: vertex data, index data and uniform data.
using VertexBuffer = PresetBuffer<1, 0x2, 0x80>;
using IndexBuffer = PresetBuffer<1, 0x2, 0x40>;
using UniformBuffer = PresetBuffer<1, 0x2, 0x10>;

} // namespace Aurel
