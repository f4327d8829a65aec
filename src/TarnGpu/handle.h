#pragma once

#include <cstdint>
#include <functional>

namespace TarnGpu {

// A reference to an object in one of the resource manager's pools. The tag
// type only keeps the kinds apart at compile time. Generation 0 never occurs
// in an issued handle, so a default handle is the null handle.
template <typename T>
class Handle {
public:
    Handle() = default;

    bool isValid() const noexcept { return m_generation != 0; }
    uint32_t index() const noexcept { return m_index; }
    uint32_t generation() const noexcept { return m_generation; }

    friend bool operator==(const Handle&, const Handle&) = default;

private:
    Handle(uint32_t index, uint32_t generation)
        : m_index(index)
        , m_generation(generation) {}

    uint32_t m_index = 0;
    uint32_t m_generation = 0;

    template <typename, typename>
    friend class Pool;
};

struct Instance_t;
struct Adapter_t;
struct Device_t;
struct Queue_t;
struct Surface_t;
struct Swapchain_t;
struct Texture_t;
struct TextureView_t;
struct Buffer_t;
struct ShaderModule_t;
struct PipelineLayout_t;
struct GraphicsPipeline_t;
struct ComputePipeline_t;
struct GpuSemaphore_t;
struct CommandRecorder_t;
struct RenderPassCommandRecorder_t;
struct ComputePassCommandRecorder_t;
struct TimestampQueryRecorder_t;
struct CommandBuffer_t;
struct BindGroup_t;
struct BindGroupLayout_t;
struct Sampler_t;
struct Fence_t;
// Internal kinds of the Vulkan backend, cached by the device.
struct RenderPass_t;
struct Framebuffer_t;

} // namespace TarnGpu

template <typename T>
struct std::hash<TarnGpu::Handle<T>> {
    size_t operator()(const TarnGpu::Handle<T>& handle) const noexcept {
        return std::hash<uint64_t>()((uint64_t(handle.generation()) << 32) | handle.index());
    }
};
