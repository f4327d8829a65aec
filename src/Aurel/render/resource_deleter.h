#pragma once

#include "TarnGpu/bind_group.h"
#include "TarnGpu/bind_group_layout.h"
#include "TarnGpu/buffer.h"
#include "TarnGpu/command_buffer.h"
#include "TarnGpu/compute_pipeline.h"
#include "TarnGpu/fence.h"
#include "TarnGpu/gpu_semaphore.h"
#include "TarnGpu/graphics_pipeline.h"
#include "TarnGpu/pipeline_layout.h"
#include "TarnGpu/sampler.h"
#include "TarnGpu/shader_module.h"
#include "TarnGpu/swapchain.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/texture_view.h"

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace Aurel::Render {

// Hands GPU objects given up during a frame to the GPU layer once that frame
// is over. The layer keeps each object's Vulkan resources until the GPU has
// passed every submission made before it was deleted; this only bridges the
// time between giving an object up and submitting the frame that was being
// recorded with it.
class ResourceDeleter {
public:
    static constexpr uint32_t kFrameSlots = 2;

    // The owning GPU objects a frame may still be recording with. Held by
    // value, so scheduling costs no allocation once the list has grown to its
    // working size.
    using Resource =
        std::variant<TarnGpu::Buffer, TarnGpu::Texture, TarnGpu::TextureView, TarnGpu::Sampler,
                     TarnGpu::BindGroup, TarnGpu::BindGroupLayout, TarnGpu::PipelineLayout,
                     TarnGpu::GraphicsPipeline, TarnGpu::ComputePipeline, TarnGpu::ShaderModule,
                     TarnGpu::GpuSemaphore, TarnGpu::Fence, TarnGpu::CommandBuffer, TarnGpu::Swapchain>;

    ResourceDeleter() = default;
    ResourceDeleter(const ResourceDeleter&) = delete;
    ResourceDeleter& operator=(const ResourceDeleter&) = delete;

    // Takes ownership of `resource` (an invalid one is ignored) until the
    // current frame is over.
    template <typename T>
    void deleteLater(T&& resource) {
        if (resource.isValid())
            m_resources.emplace_back(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(resource));
    }

    // Frame slot `slot` is being prepared: the frame that gave the held objects
    // up has been submitted, so they go to the layer's deletion queue.
    void releaseFrameSlot(uint32_t slot);

    // Shutdown: hands everything over at once.
    void destroyEverything();

    size_t pendingCount() const noexcept { return m_resources.size(); }

private:
    std::vector<Resource> m_resources;
};

} // namespace Aurel::Render
