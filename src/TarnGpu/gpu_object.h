/*
 * Gives each kind of GPU object a front-end owner that holds a handle, a device handle and a raw
 * pointer to the GraphicsApi. Calls go from the owner through resourceManagerOf to the
 * ResourceManager, where overloads chosen by the handle's tag either look up the backend object or
 * delete it. Ownership moves between wrappers by emptying the source, so one wrapper at a time is
 * responsible for the deletion. Because release goes through the stored pointer, the GraphicsApi
 * must outlive the non-empty objects made from it.
 */
#pragma once

#include "TarnGpu/handle.h"
#include "TarnGpu/resource_manager.h"

#include <utility>

namespace TarnGpu {

class GraphicsApi;

namespace detail {
// Only declared here because GraphicsApi is an incomplete type in this header; the definition sits
// in graphics_api.cpp, where its members can be used.
ResourceManager* resourceManagerOf(GraphicsApi* api);

// One overload per owned kind lets GpuObject::release stay generic: the tag in the handle type
// picks the matching delete call at compile time. GpuObject names these functions with a qualified
// detail:: call, so an overload for a new kind must be declared above that template to be found.
inline void deleteHandle(ResourceManager* m, const Handle<Instance_t>& h) {
    m->deleteInstance(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Device_t>& h) {
    m->deleteDevice(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Surface_t>& h) {
    m->deleteSurface(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Swapchain_t>& h) {
    m->deleteSwapchain(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Texture_t>& h) {
    m->deleteTexture(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<TextureView_t>& h) {
    m->deleteTextureView(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Buffer_t>& h) {
    m->deleteBuffer(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<ShaderModule_t>& h) {
    m->deleteShaderModule(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<PipelineLayout_t>& h) {
    m->deletePipelineLayout(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<GraphicsPipeline_t>& h) {
    m->deleteGraphicsPipeline(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<ComputePipeline_t>& h) {
    m->deleteComputePipeline(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<GpuSemaphore_t>& h) {
    m->deleteGpuSemaphore(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<CommandRecorder_t>& h) {
    m->deleteCommandRecorder(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<RenderPassCommandRecorder_t>& h) {
    m->deleteRenderPassCommandRecorder(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<ComputePassCommandRecorder_t>& h) {
    m->deleteComputePassCommandRecorder(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<TimestampQueryRecorder_t>& h) {
    m->deleteTimestampQueryRecorder(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<CommandBuffer_t>& h) {
    m->deleteCommandBuffer(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<BindGroup_t>& h) {
    m->deleteBindGroup(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<BindGroupLayout_t>& h) {
    m->deleteBindGroupLayout(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Sampler_t>& h) {
    m->deleteSampler(h);
}
inline void deleteHandle(ResourceManager* m, const Handle<Fence_t>& h) {
    m->deleteFence(h);
}

// The lookup counterpart of deleteHandle, for fewer kinds: surfaces, texture views, shader modules
// and samplers, for example, have none. Their wrappers still compile because GpuObject::backend is
// instantiated only when used, but calling backend on such a wrapper would not compile.
inline ApiInstance* getBackend(ResourceManager* m, const Handle<Instance_t>& h) {
    return m->getInstance(h);
}
inline ApiDevice* getBackend(ResourceManager* m, const Handle<Device_t>& h) {
    return m->getDevice(h);
}
inline ApiSwapchain* getBackend(ResourceManager* m, const Handle<Swapchain_t>& h) {
    return m->getSwapchain(h);
}
inline ApiTexture* getBackend(ResourceManager* m, const Handle<Texture_t>& h) {
    return m->getTexture(h);
}
inline ApiBuffer* getBackend(ResourceManager* m, const Handle<Buffer_t>& h) {
    return m->getBuffer(h);
}
inline ApiGpuSemaphore* getBackend(ResourceManager* m, const Handle<GpuSemaphore_t>& h) {
    return m->getGpuSemaphore(h);
}
inline ApiCommandRecorder* getBackend(ResourceManager* m, const Handle<CommandRecorder_t>& h) {
    return m->getCommandRecorder(h);
}
inline ApiRenderPassCommandRecorder* getBackend(ResourceManager* m,
                                                const Handle<RenderPassCommandRecorder_t>& h) {
    return m->getRenderPassCommandRecorder(h);
}
inline ApiComputePassCommandRecorder* getBackend(ResourceManager* m,
                                                 const Handle<ComputePassCommandRecorder_t>& h) {
    return m->getComputePassCommandRecorder(h);
}
inline ApiTimestampQueryRecorder* getBackend(ResourceManager* m, const Handle<TimestampQueryRecorder_t>& h) {
    return m->getTimestampQueryRecorder(h);
}
inline ApiBindGroup* getBackend(ResourceManager* m, const Handle<BindGroup_t>& h) {
    return m->getBindGroup(h);
}
inline ApiFence* getBackend(ResourceManager* m, const Handle<Fence_t>& h) {
    return m->getFence(h);
}

// Logs that `operation` was called through a handle that no longer resolves.
void reportDeadHandle(const char* operation);
} // namespace detail

// Base of the front-end classes: a move-only owner of one handle that deletes
// it when destroyed or assigned over.
template <typename Tag>
class GpuObject {
public:
    // Leaves the api pointer and the handle null, so the destructor has nothing to delete.
    GpuObject() = default;
    // Takes over ownership of handle, so no second wrapper may be built from the same one. The
    // device handle is only stored and is not deleted by this object.
    GpuObject(GraphicsApi* api, const Handle<Device_t>& device, const Handle<Tag>& handle)
        : m_api(api)
        , m_device(device)
        , m_handle(handle) {}
    ~GpuObject() { release(); }

    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;
    // Emptying the source keeps its destructor from deleting the object that now belongs here.
    GpuObject(GpuObject&& other) noexcept
        : m_api(std::exchange(other.m_api, nullptr))
        , m_device(std::exchange(other.m_device, {}))
        , m_handle(std::exchange(other.m_handle, {})) {}
    GpuObject& operator=(GpuObject&& other) noexcept {
        // Without this check a self-move would delete the object it is meant to keep.
        if (this != &other) {
            // Must come before the exchanges: once m_handle is overwritten, the old object could
            // no longer be deleted from here.
            release();
            m_api = std::exchange(other.m_api, nullptr);
            m_device = std::exchange(other.m_device, {});
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }

    // A temporary would delete its object at the end of the full expression,
    // leaving the handle it just gave away dangling (a command buffer freed
    // while still pending, say). Keep the owner in a variable instead.
    const Handle<Tag>& handle() const& noexcept { return m_handle; }
    const Handle<Tag>& handle() const&& = delete;
    operator Handle<Tag>() const& noexcept { return m_handle; }
    operator Handle<Tag>() const&& = delete;
    // Tells whether a handle was issued, not whether its object still exists. If a handle has
    // generation 1 and its pool slot has moved on to 2, this still returns true while a lookup
    // gives null.
    bool isValid() const noexcept { return m_handle.isValid(); }

protected:
    // Null for a default-constructed or moved-from object, so callers test it before use.
    ResourceManager* resourceManager() const { return m_api ? detail::resourceManagerOf(m_api) : nullptr; }

    // The backend object behind the handle, or null. A handle that was issued
    // but resolves to nothing any more (the object, its device or its instance
    // was deleted) makes the call log one error; an object that was never
    // created stays quiet, its creation already said why.
    auto* backend(const char* operation) const {
        // The null test on m_api comes first because resourceManager() would otherwise hand
        // getBackend a null manager. The pointer type is deduced from the getBackend overload for
        // this tag.
        auto* object =
            m_api && m_handle.isValid() ? detail::getBackend(resourceManager(), m_handle) : nullptr;
        if (!object && m_handle.isValid())
            detail::reportDeadHandle(operation);
        return object;
    }

    // Clearing the handle afterwards makes a second call do nothing, so a release followed by the
    // destructor deletes once. The api pointer and device handle are left as they were.
    void release() {
        if (m_api && m_handle.isValid())
            detail::deleteHandle(detail::resourceManagerOf(m_api), m_handle);
        m_handle = {};
    }

    GraphicsApi* m_api = nullptr;
    Handle<Device_t> m_device;
    Handle<Tag> m_handle;
};

} // namespace TarnGpu
