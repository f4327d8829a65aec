#pragma once

#include "Aurel/render/object_ids.h"
#include "Aurel/render/render_thread_context.h"
#include "Aurel/render/storage/buffer_storage.h"
#include "Aurel/render/storage/default_material_storage.h"
#include "Aurel/render/storage/light_storage.h"
#include "Aurel/render/storage/mesh_storage.h"
#include "Aurel/render/storage/shader_program_storage.h"
#include "Aurel/render/storage/texture_storage.h"
#include "Aurel/render/targets/render_target_ref.h"
#include "TarnBindings/connection_handle.h"
#include "TarnFoundation/object.h"
#include "TarnGpu/adapter.h"
#include "TarnGpu/device.h"
#include "TarnGpu/fence.h"

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel {

class Buffer;
class MeshRenderer;
class OffscreenRenderAreaManager;
class RenderAlgorithm;
class RenderAspect;
class RenderTarget;
class SwapchainManager;
class SwapchainRenderTarget;

// The device a renderer draws with. The device itself belongs to the
// application and must outlive the renderer.
struct RenderDeviceDescription {
    TarnGpu::Adapter adapter;
    TarnGpu::Device* device = nullptr;
};

// Turns the scene into frames, two in flight: owns the per-frame fences, the
// render targets (through the swapchain and offscreen managers), the GPU
// resources of the scene objects, the deferred deletion and the render
// algorithm that records and submits the commands.
class Renderer : public TarnFoundation::Object {
public:
    static constexpr uint32_t kFrameSlots = 2;
    static constexpr uint8_t kAllFrameSlots = (1u << kFrameSlots) - 1;

    Renderer(RenderAspect* aspect, const RenderDeviceDescription& description);
    // Waits for the device, detaches the algorithm, releases every resource.
    ~Renderer() override;

    // Installs `algorithm` (none: no algorithm) and returns the previous one,
    // detached and with its frame resources released.
    std::unique_ptr<RenderAlgorithm> setRenderAlgorithm(std::unique_ptr<RenderAlgorithm> algorithm);
    RenderAlgorithm* renderAlgorithm() const noexcept { return m_algorithm.get(); }

    // Waits for the current frame slot and readies the targets; false when
    // nothing may be rendered this frame.
    bool prepareFrame();
    // Has the algorithm record and submit the frame, presents the swapchains
    // and moves to the other frame slot.
    void render();
    void presentSwapChains(const TarnGpu::Handle<TarnGpu::GpuSemaphore_t>& renderComplete);

    RenderAspect* aspect() const noexcept { return m_aspect; }
    TarnGpu::Device& device() const noexcept { return *m_description.device; }
    const TarnGpu::Adapter& adapter() const noexcept { return m_description.adapter; }
    // The depth format the algorithms' depth buffers use: the first of the
    // preferred ones the device can attach, chosen once.
    TarnGpu::Format depthFormat() const noexcept { return m_depthFormat; }
    TarnGpu::Queue& graphicsQueue() noexcept { return m_graphicsQueue; }
    // A second graphics queue, invalid when the device has none.
    TarnGpu::Queue& secondaryGraphicsQueue() noexcept { return m_secondaryGraphicsQueue; }
    TarnGpu::Queue& presentQueue() noexcept { return m_presentQueue; }

    // The swapchains whose images this frame acquired.
    const std::vector<SwapchainRenderTarget*>& acquiredSwapchains() const noexcept { return m_acquired; }

    // 0 or 1: the frame slot being prepared and rendered.
    uint32_t currentFrameSlot() const noexcept { return m_currentFrameSlot; }
    TarnGpu::Fence& frameFence(uint32_t slot) { return m_fences[slot % kFrameSlots]; }

    // The update step of the algorithm runs, in prepareFrame, for every slot
    // whose bit is set; bit i stands for slot i.
    void setNeedsUpdate(uint8_t slotBits = kAllFrameSlots) noexcept { m_needsUpdate |= slotBits; }
    uint8_t needsUpdate() const noexcept { return m_needsUpdate; }

    // The calling thread's deferred deleter, transient staging buffers and
    // context (made on first use).
    Render::RenderThreadContext& threadContext();
    Render::ResourceDeleter& resourceDeleter() { return threadContext().deleter; }
    Render::TransientBufferPool& transientBufferPool() { return threadContext().transientBuffers; }

    // Copies `data` into `buffer` at `offset` with the next frame's commands.
    void scheduleBufferUpload(const TarnGpu::Handle<TarnGpu::Buffer_t>& buffer, uint64_t offset,
                              std::vector<std::byte> data);
    void scheduleTextureUpload(Render::PendingTextureUpload upload);
    // Forgets uploads into `buffer` not recorded yet (it is being given up).
    void dropPendingUploads(const TarnGpu::Handle<TarnGpu::Buffer_t>& buffer);
    void dropPendingUploads(const TarnGpu::Handle<TarnGpu::Texture_t>& texture);
    // Records the pending buffer and texture uploads of every thread into
    // `recorder`, through staging memory of the current frame slot. Textures
    // end in the shader-read-only layout; the caller orders the other copies
    // against their readers.
    void recordPendingUploads(TarnGpu::CommandRecorder& recorder);
    bool hasPendingUploads();

    // Host-visible buffers whose data generators the algorithm runs every
    // frame into the current slot's copy.
    const std::vector<Buffer*>& hostVisibleBuffersWithGenerators() const noexcept {
        return m_buffers.buffersWithGenerators();
    }

    Render::ShaderProgramStorage& shaderPrograms() noexcept { return m_shaderPrograms; }
    DefaultMaterialStorage& materials() noexcept { return m_materials; }
    Render::MeshStorage& meshes() noexcept { return m_meshes; }
    Render::TextureStorage& textures() noexcept { return m_textures; }
    Render::LightStorage& lights() noexcept { return m_lights; }
    Render::BufferStorage& buffers() noexcept { return m_buffers; }

    // The mesh renderers in the order they arrived; removed ones leave.
    const std::vector<MeshRenderer*>& meshRenderers() const noexcept { return m_meshRenderers; }
    void addMeshRenderer(MeshRenderer* meshRenderer);
    void changeMeshRenderer(MeshRenderer* meshRenderer);
    // `meshRenderer` may already be gone: it is only compared.
    void removeMeshRenderer(MeshRenderer* meshRenderer);
    // The id a mesh renderer was given when its addition was delivered; it is
    // retired after the algorithm heard of the removal. Invalid for one the
    // renderer does not hold.
    Render::ObjectId meshRendererId(const MeshRenderer* meshRenderer) const {
        return m_meshRendererIds.find(meshRenderer);
    }
    // The mesh renderer of a live id, else null. The renderer holds exactly
    // the mesh renderers the trackers delivered, so this is only sound from
    // the hand-over of a frame's changes to the end of that frame's update.
    MeshRenderer* meshRenderer(Render::ObjectId id) const {
        return m_meshRendererIds.isLive(id) ? m_meshRendererById[id.index].meshRenderer : nullptr;
    }
    // Scene root replaced: every storage releases its resources and the
    // algorithm hears of every mesh renderer leaving.
    void releaseSceneResources();

    SwapchainManager& swapchainManager() const noexcept { return *m_swapchainManager; }
    // Exists once an algorithm was installed.
    OffscreenRenderAreaManager* offscreenRenderAreaManager() const noexcept {
        return m_offscreenManager.get();
    }
    // The target of entry `index` of the algorithm's render-target list.
    RenderTarget* renderTarget(uint32_t index) const;
    // Surfaces that ever got a swapchain, without duplicates.
    const std::vector<TarnGpu::Handle<TarnGpu::Surface_t>>& knownSurfaces() const noexcept {
        return m_knownSurfaces;
    }

    bool syncObjectsCreated() const noexcept { return m_syncObjectsCreated; }

    // Frames of which at least one swapchain image was presented, since the
    // renderer was made.
    uint64_t presentedFrames() const noexcept { return m_presentedFrames; }

private:
    void createSyncObjects();
    void onRenderTargetsChanging(const std::vector<RenderTargetRef>& oldTargets,
                                 const std::vector<RenderTargetRef>& newTargets);
    void detachAlgorithm();
    void recreateTarget(RenderTarget& target, const RenderTargetRef& entry);
    void flushThreadContexts();
    bool engineRunning() const;

    RenderAspect* m_aspect;
    RenderDeviceDescription m_description;
    std::shared_ptr<spdlog::logger> m_logger;
    TarnGpu::Queue m_graphicsQueue;
    TarnGpu::Queue m_secondaryGraphicsQueue;
    TarnGpu::Queue m_presentQueue;
    TarnGpu::Format m_depthFormat = TarnGpu::Format::UNDEFINED;
    std::array<TarnGpu::Fence, kFrameSlots> m_fences;
    uint32_t m_currentFrameSlot = 0;
    uint8_t m_needsUpdate = kAllFrameSlots;
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t> m_renderComplete;

    // Per-thread contexts: first one per worker of the task executor, by its
    // worker index (slot 0 also for the thread that made the renderer, which
    // is the one calling into the executor), then one for each other thread
    // that asked for one, found by its id in m_outsideSlots.
    std::shared_mutex m_contextsLock;
    std::vector<std::unique_ptr<Render::RenderThreadContext>> m_contexts;
    std::thread::id m_ownerThread;
    std::vector<std::pair<std::thread::id, std::size_t>> m_outsideSlots;

    // Declared before the storages, which use them while releasing.
    Render::ShaderProgramStorage m_shaderPrograms;
    DefaultMaterialStorage m_materials;
    Render::BufferStorage m_buffers;
    Render::MeshStorage m_meshes;
    Render::TextureStorage m_textures;
    Render::LightStorage m_lights;
    std::vector<MeshRenderer*> m_meshRenderers;
    // The index of each mesh renderer's id, by its place in m_meshRenderers.
    std::vector<uint32_t> m_meshRendererIdIndices;
    Render::ObjectIds<MeshRenderer> m_meshRendererIds;
    // By the index of its id: a mesh renderer and its place in
    // m_meshRenderers. Only the id is looked up by address.
    struct HeldMeshRenderer {
        MeshRenderer* meshRenderer = nullptr;
        uint32_t position = 0;
    };
    std::vector<HeldMeshRenderer> m_meshRendererById;

    std::unique_ptr<SwapchainManager> m_swapchainManager;
    std::unique_ptr<OffscreenRenderAreaManager> m_offscreenManager;
    std::vector<TarnGpu::Handle<TarnGpu::Surface_t>> m_knownSurfaces;
    // Swapchain targets that acquired an image this frame, in manager order.
    std::vector<SwapchainRenderTarget*> m_acquired;
    // Reused every frame: the semaphores the frame waits on, the present list.
    std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>> m_waitSemaphores;
    TarnGpu::PresentOptions m_presentOptions;

    std::unique_ptr<RenderAlgorithm> m_algorithm;
    std::vector<TarnBindings::ConnectionHandle> m_algorithmConnections;
    bool m_syncObjectsCreated = false;
    uint64_t m_presentedFrames = 0;
};

} // namespace Aurel
