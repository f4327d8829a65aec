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
#include <memory>
#include <variant>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel::Render {

// Keeps GPU objects alive until no frame in flight can still use them. With two
// frames in flight, an object given up while frame slot i is current may still
// be read by commands of both slots; it goes only once each slot has been
// released again, that is after each slot's fence was waited on.
class ResourceDeleter {
public:
    static constexpr uint32_t kFrameSlots = 2;

    // The owning GPU objects a frame may still be using when they are given up.
    // Held by value, so scheduling costs no allocation once the batches have
    // grown to their working size.
    using Resource =
        std::variant<TarnGpu::Buffer, TarnGpu::Texture, TarnGpu::TextureView, TarnGpu::Sampler,
                     TarnGpu::BindGroup, TarnGpu::BindGroupLayout, TarnGpu::PipelineLayout,
                     TarnGpu::GraphicsPipeline, TarnGpu::ComputePipeline, TarnGpu::ShaderModule,
                     TarnGpu::GpuSemaphore, TarnGpu::Fence, TarnGpu::CommandBuffer, TarnGpu::Swapchain>;

    ResourceDeleter();
    // Destroys whatever is left. A batch that a frame may still use is
    // destroyed too, with a warning: the caller should have waited for the
    // device and called destroyEverything().
    ~ResourceDeleter();
    ResourceDeleter(const ResourceDeleter&) = delete;
    ResourceDeleter& operator=(const ResourceDeleter&) = delete;

    // Takes ownership of `resource` (an invalid one is ignored) and adds it to
    // the batch of the current frame.
    template <typename T>
    void deleteLater(T&& resource) {
        if (resource.isValid())
            schedule(Resource(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(resource)));
    }

    // Frame slot `slot` finished its earlier frame (its fence was waited on):
    // no batch is referenced by it any more. Batches referenced by no slot
    // are destroyed. Also starts a new current batch.
    void releaseFrameSlot(uint32_t slot);

    // Shutdown, after the device went idle: destroys every batch at once.
    void destroyEverything();

    size_t batchCount() const noexcept { return m_batches.size(); }
    size_t pendingCount() const noexcept;

private:
    struct Batch {
        uint8_t slotMask = 0; // bit i: frame slot i may still use the batch
        uint64_t frame = 0;   // the frame in which the batch was opened
        std::vector<Resource> resources;
    };

    void schedule(Resource&& resource);
    void destroyResources(Batch& batch);

    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<Batch> m_batches;
    // Emptied batches keep their capacity for the next ones.
    std::vector<Batch> m_spare;
    uint64_t m_frame = 0;
    bool m_destroyEverythingNow = false;
};

} // namespace Aurel::Render
