/*
 * Runs a render algorithm over a ring of frame slots and owns what outlives one frame.
 * prepareFrame() waits for the slot's fence, brings the targets up to date, acquires swapchain
 * images and lets the algorithm update; render() may follow only if it returned true, and then
 * submits, presents and moves on to the next slot. Uploads can be scheduled from several threads:
 * they gather in per-thread contexts until recordPendingUploads() turns them into copy commands.
 * m_contextsLock guards the table of contexts, and each context's uploadsLock its pending uploads.
 */
#include "Aurel/render/renderer.h"

#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/task_executor.h"
#include "Aurel/render/render_algorithm.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/targets/depth_format.h"
#include "Aurel/render/targets/offscreen_render_area_manager.h"
#include "Aurel/render/targets/offscreen_render_target.h"
#include "Aurel/render/targets/swapchain_manager.h"
#include "Aurel/render/targets/swapchain_render_target.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "Aurel/scene/mesh_renderer.h"
#include "TarnFoundation/logging.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <spdlog/spdlog.h>
#include <stdexcept>

namespace Aurel {

// The constructing thread is remembered as the owner, which threadContext() treats differently
// from other threads outside the executor. The description's device is dereferenced here, so it
// has to be set.
Renderer::Renderer(RenderAspect* aspect, const RenderDeviceDescription& description)
    : m_aspect(aspect)
    , m_description(description)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug))
    , m_ownerThread(std::this_thread::get_id())
    , m_shaderPrograms(*this)
    , m_materials(*this)
    , m_buffers(*this)
    , m_meshes(*this)
    , m_textures(*this)
    , m_lights(*this)
    , m_swapchainManager(std::make_unique<SwapchainManager>(*description.device, description.adapter)) {
    setObjectName("Aurel Vulkan Renderer");
    for (const TarnGpu::Queue& queue : description.device->queues()) {
        if (!queue.isValid() || !queue.flags().testFlag(TarnGpu::QueueFlagBits::GraphicsBit))
            continue;
        // The first graphics queue becomes the main one, and the next with a different handle the
        // secondary. From compute, G1, G1, G2 this picks G1 and G2; with a single graphics queue
        // the secondary stays invalid.
        if (!m_graphicsQueue.isValid())
            m_graphicsQueue = queue;
        else if (!m_secondaryGraphicsQueue.isValid() && queue.handle() != m_graphicsQueue.handle())
            m_secondaryGraphicsQueue = queue;
    }
    m_presentQueue = m_graphicsQueue;
    m_depthFormat = Render::chooseDepthFormat(description.adapter);
    if (m_depthFormat == TarnGpu::Format::UNDEFINED)
        m_logger->warn("The device offers none of the depth formats the renderer can use");
}

// Tears down from the users to what they use: the algorithm, the scene resources, the target
// managers, and last the thread contexts with their deleters.
Renderer::~Renderer() {
    // Without sync objects prepareFrame() and render() return at once, so there is no frame to
    // wait for.
    if (m_syncObjectsCreated) {
        device().waitUntilIdle();
        detachAlgorithm();
        m_algorithm.reset();
    }
    // The algorithm is gone by now and detachAlgorithm() has already reported the mesh renderers
    // to it as removed, so this does not report them again.
    releaseSceneResources();
    m_shaderPrograms.releaseAll();
    // The managers' targets go while the device is idle; then everything
    // handed to the deleters can go at once.
    m_offscreenManager.reset();
    m_swapchainManager.reset();
    if (m_description.device && m_description.device->isValid())
        device().waitUntilIdle();
    flushThreadContexts();
    for (auto& fence : m_fences)
        fence = {};
    // Comes after the offscreen manager's end, as that was built with the deleter of one of these
    // contexts.
    m_contexts.clear();
    m_outsideSlots.clear();
}

// Destroys what the deleters hold without regard to frame slots, so the device must be idle.
// Uploads not yet recorded are dropped.
void Renderer::flushThreadContexts() {
    std::unique_lock lock(m_contextsLock);
    for (auto& context : m_contexts) {
        if (!context)
            continue;
        {
            // The table's lock is not enough: a thread that already has its context appends
            // uploads while holding only uploadsLock.
            std::lock_guard uploads(context->uploadsLock);
            context->bufferUploads.clear();
            context->textureUploads.clear();
        }
        context->transientBuffers.releaseAll();
        context->deleter.destroyEverything();
    }
}

// Finds the calling thread's context under the shared lock, and takes the exclusive one only to
// create it. The reference stays good after the lock is gone, since the table holds pointers and
// growing it does not move the contexts.
Render::RenderThreadContext& Renderer::threadContext() {
    const int worker = TaskExecutor::instance().currentWorkerIndex();
    const std::thread::id thread = std::this_thread::get_id();
    // A thread outside the executor other than the renderer's own gets a
    // slot of its own: slot 0 is the executor's caller's, used by its parallel
    // work at the same time.
    const bool outside = worker < 0 && thread != m_ownerThread;
    // Reads m_outsideSlots, so m_contextsLock must be held, shared or exclusive, when this is
    // called.
    const auto outsideSlot = [&]() -> const std::size_t* {
        for (const auto& [id, slot] : m_outsideSlots)
            if (id == thread)
                return &slot;
        return nullptr;
    };
    {
        std::shared_lock lock(m_contextsLock);
        const std::size_t* slot = outside ? outsideSlot() : nullptr;
        // An outside thread with no slot yet gets an index one past the end, which fails the test
        // below and leads to the creating path.
        const std::size_t index =
            outside ? (slot ? *slot : m_contexts.size()) : std::size_t(std::max(0, worker));
        if (index < m_contexts.size() && m_contexts[index])
            return *m_contexts[index];
    }
    // Nothing found under the shared lock is reused: between the two locks another thread may have
    // grown the table, so index and slot are worked out again.
    std::unique_lock lock(m_contextsLock);
    std::size_t index = std::size_t(std::max(0, worker));
    // With a worker count of 4 and only slot 0 filled, the first outside thread gets max(1, 4) = 4
    // and the table grows to 5; the next one gets max(5, 4) = 5.
    if (outside) {
        if (const std::size_t* slot = outsideSlot()) {
            index = *slot;
        } else {
            // After every worker's slot, so that the workers' slots never
            // move onto an outside thread's.
            index = std::max<std::size_t>(m_contexts.size(), TaskExecutor::instance().workerCount());
            m_outsideSlots.emplace_back(thread, index);
        }
    }
    if (index >= m_contexts.size())
        m_contexts.resize(index + 1);
    if (!m_contexts[index])
        m_contexts[index] = std::make_unique<Render::RenderThreadContext>(device());
    return *m_contexts[index];
}

void Renderer::createSyncObjects() {
    for (auto& fence : m_fences) {
        // Created signalled, because prepareFrame() waits on the fence before the slot has
        // submitted anything; otherwise the first wait would not end.
        fence = device().createFence({.label = "frame fence", .createSignalled = true});
        if (!fence.isValid()) {
            m_logger->critical("Failed to create sync fence primitives for a frame! Aborting.");
            throw std::runtime_error("Failed to create sync fence objects for a frame!");
        }
    }
    Render::RenderThreadContext& context = threadContext();
    m_offscreenManager = std::make_unique<OffscreenRenderAreaManager>(device(), context.deleter);
    // Set last, so that after a failed fence creation prepareFrame() and render() still refuse to
    // run.
    m_syncObjectsCreated = true;
}

// False as well while there is no aspect or no engine; frames then draw nothing.
bool Renderer::engineRunning() const {
    return m_aspect && m_aspect->engine() && m_aspect->engine()->running.get();
}

// Installs an algorithm and hands back the one before it, already detached. A null argument only
// removes the current one. The order matters: the sync objects come before the targets, because
// the offscreen manager is created along with them, and the targets come before initialize().
std::unique_ptr<RenderAlgorithm> Renderer::setRenderAlgorithm(std::unique_ptr<RenderAlgorithm> algorithm) {
    std::unique_ptr<RenderAlgorithm> previous;
    if (m_algorithm) {
        // Frames in flight may still use what the old algorithm made.
        device().waitUntilIdle();
        detachAlgorithm();
        previous = std::move(m_algorithm);
    }
    if (!algorithm)
        return previous;

    m_algorithm = std::move(algorithm);
    m_algorithm->setRenderer(this);
    if (!m_syncObjectsCreated)
        createSyncObjects();

    // The signal comes before the value changes, so both lists are passed along instead of being
    // read from the property.
    m_algorithmConnections.push_back(m_algorithm->renderTargets.valueAboutToChange.connect(
        [this](const std::vector<RenderTargetRef>& oldTargets,
               const std::vector<RenderTargetRef>& newTargets) {
            onRenderTargetsChanging(oldTargets, newTargets);
        }));
    // The targets the algorithm already names go through the same path as a later change, with
    // nothing to remove.
    onRenderTargetsChanging({}, m_algorithm->renderTargets.get());

    if (m_aspect && m_aspect->engine() && m_aspect->engine()->rootEntity())
        m_algorithm->onSceneRootSet();
    m_algorithm->initialize();

    // These are connected only after the first targets were made, which is why the loops further
    // down report the existing targets by hand.
    auto aboutToChange = [this](RenderTarget* target) { m_algorithm->onRenderTargetAboutToChange(target); };
    auto changed = [this](RenderTarget* target) {
        m_algorithm->onRenderTargetChanged(target);
        setNeedsUpdate(kAllFrameSlots);
    };
    m_algorithmConnections.push_back(m_swapchainManager->targetAboutToChange.connect(aboutToChange));
    m_algorithmConnections.push_back(m_offscreenManager->targetAboutToChange.connect(aboutToChange));
    m_algorithmConnections.push_back(m_swapchainManager->targetChanged.connect(changed));
    m_algorithmConnections.push_back(m_offscreenManager->targetChanged.connect(changed));

    for (const auto& target : m_swapchainManager->targets())
        m_algorithm->onRenderTargetChanged(target.get());
    for (const auto& target : m_offscreenManager->targets())
        m_algorithm->onRenderTargetChanged(target.get());
    // Each frame slot has to run the new algorithm's update once before its data can be relied on.
    setNeedsUpdate(kAllFrameSlots);
    return previous;
}

// Expects an idle device, which both callers see to. The algorithm keeps its renderer pointer
// until its scene and frame resources are released, and stays connected while its targets are
// removed.
void Renderer::detachAlgorithm() {
    if (!m_algorithm)
        return;
    m_algorithm->releaseSceneResources();
    onRenderTargetsChanging(m_algorithm->renderTargets.get(), {});
    // The scene keeps its mesh renderers: the next algorithm is handed them
    // when it is installed.
    for (MeshRenderer* meshRenderer : m_meshRenderers)
        m_algorithm->onMeshRendererRemoved(meshRenderer);
    m_algorithm->onDetached();
    m_algorithm->releaseFrameResources();
    m_algorithm->setRenderer(nullptr);
    for (auto& connection : m_algorithmConnections)
        connection.disconnect();
    m_algorithmConnections.clear();
    // Otherwise the next algorithm's first frame could wait on a semaphore that came from the old
    // one.
    m_renderComplete = {};
}

// Removes the old targets and builds the new ones from scratch, even where an entry is in both
// lists: going from two targets to three removes two and creates three. Offscreen targets are
// found by their index in the list, swapchains by their surface.
void Renderer::onRenderTargetsChanging(const std::vector<RenderTargetRef>& oldTargets,
                                       const std::vector<RenderTargetRef>& newTargets) {
    device().waitUntilIdle();
    for (uint32_t index = 0; index < oldTargets.size(); ++index) {
        const RenderTargetRef& entry = oldTargets[index];
        if (entry.type == RenderTargetRef::Offscreen)
            m_offscreenManager->removeTarget(index);
        else
            m_swapchainManager->removeSwapchain(entry.surface);
    }
    for (uint32_t index = 0; index < newTargets.size(); ++index) {
        const RenderTargetRef& entry = newTargets[index];
        // An entry without a watcher starts at 0 x 0 with scale 1.
        const uint32_t width = entry.extentWatcher ? entry.extentWatcher->width() : 0;
        const uint32_t height = entry.extentWatcher ? entry.extentWatcher->height() : 0;
        const float scale = entry.extentWatcher ? entry.extentWatcher->scaleFactor() : 1.0f;
        if (entry.type == RenderTargetRef::Offscreen) {
            m_offscreenManager->createTarget(index, width, height, scale, entry.layers);
        } else {
            // Lists each surface once. Removing a swapchain above leaves its surface in the list.
            if (std::find(m_knownSurfaces.begin(), m_knownSurfaces.end(), entry.surface) ==
                m_knownSurfaces.end())
                m_knownSurfaces.push_back(entry.surface);
            SwapchainRenderTarget* target =
                m_swapchainManager->createSwapchain(entry.surface, width, height, scale, entry.layers);
            // The manager is given only the surface, so the position in the list is set
            // afterwards; offscreen targets get theirs on creation.
            target->setIndex(index);
        }
    }
}

// Gives null without an algorithm, for an index past the list, and for an offscreen entry as long
// as the offscreen manager has not been created.
RenderTarget* Renderer::renderTarget(uint32_t index) const {
    if (!m_algorithm)
        return nullptr;
    const std::vector<RenderTargetRef>& entries = m_algorithm->renderTargets.get();
    if (index >= entries.size())
        return nullptr;
    if (entries[index].type == RenderTargetRef::Offscreen)
        return m_offscreenManager ? m_offscreenManager->find(index) : nullptr;
    return m_swapchainManager->find(entries[index].surface);
}

// Target and entry must belong together, since the entry's type decides the cast. Without a
// watcher there is no size to go by and the target stays as it is.
void Renderer::recreateTarget(RenderTarget& target, const RenderTargetRef& entry) {
    const WindowExtentWatcher* watcher = entry.extentWatcher.get();
    if (!watcher)
        return;
    if (entry.type == RenderTargetRef::Offscreen)
        m_offscreenManager->recreateTarget(static_cast<OffscreenRenderTarget&>(target), watcher->width(),
                                           watcher->height(), watcher->scaleFactor(), target.layers());
    else
        m_swapchainManager->recreateSwapchain(static_cast<SwapchainRenderTarget&>(target), watcher->width(),
                                              watcher->height(), watcher->scaleFactor(), entry.layers);
}

// Returns whether render() should follow. On false the slot does not advance and its fence is
// still signalled, so the next call tries the same slot again.
bool Renderer::prepareFrame() {
    if (!m_syncObjectsCreated)
        return false;
    TarnGpu::Fence& fence = m_fences[m_currentFrameSlot];
    // Must come first: the slot's semaphores, transient buffers and deferred deletions may be in
    // use by its earlier frame until this returns.
    fence.wait();

    m_acquired.clear();
    const std::vector<RenderTargetRef>* entries = m_algorithm ? &m_algorithm->renderTargets.get() : nullptr;
    // Turns false when there is nothing to draw into or a swapchain is out of date; the latter
    // also ends the loop.
    bool ok = entries && !entries->empty();
    uint32_t surfaceTargets = 0;
    // Images are acquired only for a frame that will draw and present them:
    // an acquired image that is never presented stays the application's.
    const bool willRender = engineRunning() && m_algorithm && m_algorithm->canRender(m_currentFrameSlot);
    for (uint32_t index = 0; ok && index < entries->size(); ++index) {
        const RenderTargetRef& entry = (*entries)[index];
        const WindowExtentWatcher* watcher = entry.extentWatcher.get();
        if (entry.type == RenderTargetRef::Offscreen) {
            OffscreenRenderTarget* target = m_offscreenManager->find(index);
            if (target && watcher &&
                (watcher->width() != target->width() || watcher->height() != target->height())) {
                m_logger->warn("SURFACE EXTENT HAS CHANGED FROM {}, {} TO {}, {}", target->width(),
                               target->height(), watcher->width(), watcher->height());
                recreateTarget(*target, entry);
            }
            continue;
        }
        SwapchainRenderTarget* target = m_swapchainManager->find(entry.surface);
        if (!target)
            continue;
        // Counts entries that have a swapchain, so that the test after the loop can tell a frame
        // with offscreen targets only, which needs no image, from one whose windows gave none.
        ++surfaceTargets;
        target->setImageAcquired(false);
        if (!target->lastPresentSucceeded()) {
            // A present that failed while the window had no size could not
            // re-create the swapchain: it is re-created once the window has a
            // size again, and the frame skips it until then.
            const bool sized = watcher && watcher->width() != 0 && watcher->height() != 0;
            if (!sized || !m_swapchainManager->recreateSwapchain(*target, watcher->width(), watcher->height(),
                                                                 watcher->scaleFactor(), entry.layers)) {
                m_logger->debug("Skipping swapchain {:p} until its window has a size",
                                static_cast<const void*>(target));
                continue;
            }
        }
        // Compared with the size asked for, not the one obtained: a surface may settle on another
        // extent, and comparing with that would re-create the swapchain every frame.
        if (watcher &&
            (watcher->width() != target->requestedWidth() || watcher->height() != target->requestedHeight()))
            recreateTarget(*target, entry);
        // Placed after the size checks, so that swapchains follow their windows even while nothing
        // is drawn.
        if (!willRender)
            continue;
        // Set again by presentSwapChains() on success. A swapchain whose image was acquired but
        // not presented therefore takes the re-creation branch above next time.
        target->setLastPresentSucceeded(false);
        uint32_t imageIndex = 0;
        const TarnGpu::PresentResult result =
            target->swapchain().getNextImageIndex(imageIndex, target->imageAvailable(m_currentFrameSlot));
        // With windows A and B: if A is out of date, nothing has been acquired and the frame is
        // dropped; if A succeeded and B is out of date, the frame goes on with A alone.
        if (result == TarnGpu::PresentResult::OutOfDate) {
            recreateTarget(*target, entry);
            ok = false;
        } else if (result == TarnGpu::PresentResult::Success) {
            target->setCurrentImageIndex(imageIndex);
            target->setImageAcquired(true);
            m_acquired.push_back(target);
        } else {
            m_logger->critical("Failed to acquire swapchain image! Aborting.");
            throw std::runtime_error("Failed to acquire swapchain image!");
        }
    }
    // A frame that acquired an image goes on, so that the image is drawn and
    // presented (a second swapchain that was out of date sits this one out);
    // one that has no image of its windows to draw into does not happen.
    if (m_acquired.empty() && (!ok || (willRender && surfaceTargets > 0)))
        return false;

    // Only after the last early return: a fence reset for a frame that is then given up would have
    // no submission to signal it, and the next wait would hang.
    fence.reset();
    // The slot's earlier frame is done: what only it could still use goes,
    // whether or not the algorithm has anything to update.
    {
        std::shared_lock lock(m_contextsLock);
        for (auto& context : m_contexts) {
            if (!context)
                continue;
            context->transientBuffers.setFrameSlot(m_currentFrameSlot);
            context->deleter.releaseFrameSlot(m_currentFrameSlot);
        }
    }
    // One bit per slot. If slots 0 and 1 are both due, m_needsUpdate is 0b11; slot 1 clears 0b10
    // and leaves 0b01 for slot 0's turn.
    const uint8_t bit = uint8_t(1u << m_currentFrameSlot);
    if (m_needsUpdate & bit) {
        // Cleared before the call, so that an update requested while update() runs is kept for
        // this slot's next turn.
        m_needsUpdate &= uint8_t(~bit);
        // An algorithm is sure to exist here: without one nothing is acquired and ok is false, so
        // the function has returned above.
        m_algorithm->update(m_currentFrameSlot);
    }
    return true;
}

// Finishes the frame prepareFrame() began. Whichever branch runs, a submission has to signal the
// slot's fence. canRender() is asked again, since the update in between may have changed its
// answer.
void Renderer::render() {
    if (!m_syncObjectsCreated)
        return;
    const TarnGpu::Fence& fence = m_fences[m_currentFrameSlot];
    bool rendered = false;
    if (engineRunning() && m_algorithm && m_algorithm->canRender(m_currentFrameSlot)) {
        m_waitSemaphores.clear();
        if (!m_swapchainManager->targets().empty()) {
            // Only images acquired this frame have a signal to wait for.
            for (SwapchainRenderTarget* target : m_acquired)
                m_waitSemaphores.push_back(target->imageAvailable(m_currentFrameSlot));
        } else if (m_renderComplete.isValid()) {
            // With no swapchains there is no image to wait for, so each frame waits for the one
            // before it.
            m_waitSemaphores.push_back(m_renderComplete);
        }
        // The algorithm has to pass the fence to its submission; prepareFrame() waits on it when
        // the slot comes round again.
        m_renderComplete = m_algorithm->render(m_currentFrameSlot, m_waitSemaphores, fence.handle());
        m_algorithm->afterRender(m_currentFrameSlot);
        rendered = true;
    }
    if (!rendered) {
        // The slot's fence was reset in prepareFrame; without a submission
        // that signals it the next frame of this slot would wait forever.
        TarnGpu::SubmitOptions submit{.signalFence = fence.handle()};
        // The empty submission also waits on the semaphores of acquired images; left signalled,
        // they could not be used for the slot's next acquire.
        for (SwapchainRenderTarget* target : m_acquired)
            submit.waitSemaphores.push_back(target->imageAvailable(m_currentFrameSlot));
        m_graphicsQueue.submit(submit);
        // This submission signals no semaphore, so the next frame must not wait on an older one.
        m_renderComplete = {};
    } else if (!m_acquired.empty()) {
        presentSwapChains(m_renderComplete);
    }

    // Runs after both branches, so a frame that drew nothing uses up its slot too.
    m_currentFrameSlot = (m_currentFrameSlot + 1) % kFrameSlots;

    std::unique_lock lock(m_contextsLock);
    for (auto& context : m_contexts)
        if (context)
            context->transientBuffers.endFrame();
}

// Presents the images acquired this frame in one call, then sorts out the result for each
// swapchain.
void Renderer::presentSwapChains(const TarnGpu::Handle<TarnGpu::GpuSemaphore_t>& renderComplete) {
    m_presentOptions.waitSemaphores.clear();
    if (renderComplete.isValid())
        m_presentOptions.waitSemaphores.push_back(renderComplete);
    m_presentOptions.swapchainInfos.clear();
    for (SwapchainRenderTarget* target : m_acquired)
        m_presentOptions.swapchainInfos.push_back(
            {.swapchain = target->swapchain().handle(), .imageIndex = target->currentImageIndex()});
    if (m_presentOptions.swapchainInfos.empty())
        return;
    const TarnGpu::PresentResult overall = m_presentQueue.present(m_presentOptions);

    bool presented = false;
    // The swapchain infos were filled from m_acquired in the same order, so index i means the same
    // swapchain in both lists.
    for (size_t i = 0; i < m_acquired.size(); ++i) {
        SwapchainRenderTarget* target = m_acquired[i];
        // One swapchain needs no per-swapchain list (which would cost an
        // allocation every frame).
        const TarnGpu::PresentResult result =
            m_acquired.size() == 1 ? overall : m_presentQueue.lastPerSwapchainPresentResults().at(i);
        target->setLastPresentSucceeded(result == TarnGpu::PresentResult::Success);
        target->setImageAcquired(false);
        if (result == TarnGpu::PresentResult::Success)
            presented = true;
        if (result == TarnGpu::PresentResult::OutOfDate) {
            // While the engine is stopped nothing is re-created here; the flag stays false and
            // prepareFrame() deals with it later.
            if (engineRunning() && m_algorithm) {
                const std::vector<RenderTargetRef>& entries = m_algorithm->renderTargets.get();
                // The watcher and the layer count are kept in the algorithm's list, so the entry
                // is looked up by surface.
                for (const RenderTargetRef& entry : entries) {
                    if (entry.type == RenderTargetRef::Surface && entry.surface == target->surface()) {
                        // Re-created at once, so that the next frame can acquire again.
                        if (entry.extentWatcher &&
                            !m_swapchainManager->recreateSwapchain(
                                *target, entry.extentWatcher->width(), entry.extentWatcher->height(),
                                entry.extentWatcher->scaleFactor(), entry.layers))
                            target->setLastPresentSucceeded(false);
                        break;
                    }
                }
            }
        } else if (result != TarnGpu::PresentResult::Success) {
            m_logger->critical("Failed to present swapchain image! Result = {}", uint32_t(result));
            throw std::runtime_error("Failed to present swapchain image!");
        }
    }
    // Counts frames, not windows: two windows presented together add one.
    if (presented)
        ++m_presentedFrames;
}

// Can be called from worker threads, as the data moves into the calling thread's own context.
// Uploads from one thread keep their order; those from different threads are recorded in the order
// of their slots, not of their scheduling.
void Renderer::scheduleBufferUpload(const TarnGpu::Handle<TarnGpu::Buffer_t>& buffer, uint64_t offset,
                                    std::vector<std::byte> data) {
    Render::RenderThreadContext& context = threadContext();
    std::lock_guard lock(context.uploadsLock);
    context.bufferUploads.push_back({buffer, offset, std::move(data)});
}

void Renderer::scheduleTextureUpload(Render::PendingTextureUpload upload) {
    Render::RenderThreadContext& context = threadContext();
    std::lock_guard lock(context.uploadsLock);
    context.textureUploads.push_back(std::move(upload));
}

// For a buffer about to go away: a pending upload left behind would record a copy into a dead
// handle. Goes through the whole table, since another thread may have scheduled it.
void Renderer::dropPendingUploads(const TarnGpu::Handle<TarnGpu::Buffer_t>& buffer) {
    std::shared_lock lock(m_contextsLock);
    for (auto& context : m_contexts) {
        if (!context)
            continue;
        std::lock_guard uploads(context->uploadsLock);
        std::erase_if(context->bufferUploads, [&](const auto& upload) { return upload.buffer == buffer; });
    }
}

void Renderer::dropPendingUploads(const TarnGpu::Handle<TarnGpu::Texture_t>& texture) {
    std::shared_lock lock(m_contextsLock);
    for (auto& context : m_contexts) {
        if (!context)
            continue;
        std::lock_guard uploads(context->uploadsLock);
        std::erase_if(context->textureUploads, [&](const auto& upload) { return upload.texture == texture; });
    }
}

// The answer may be out of date on return if other threads are still scheduling. An upload missed
// this way stays queued for the next recording.
bool Renderer::hasPendingUploads() {
    std::shared_lock lock(m_contextsLock);
    for (auto& context : m_contexts) {
        if (!context)
            continue;
        std::lock_guard uploads(context->uploadsLock);
        if (!context->bufferUploads.empty() || !context->textureUploads.empty())
            return true;
    }
    return false;
}

// Turns the pending uploads of the whole table into commands on the caller's recorder. The bytes
// are copied into staging memory first, so the queued data can be dropped on return, while the
// staging memory has to last until the slot's frame is done.
void Renderer::recordPendingUploads(TarnGpu::CommandRecorder& recorder) {
    using TarnGpu::AccessFlagBit;
    using TarnGpu::PipelineStageFlagBit;
    using TarnGpu::TextureLayout;
    // Staging memory comes from the recording thread's pool, for the current
    // frame slot, whose fence has been waited on.
    Render::TransientBufferPool& pool = transientBufferPool();
    if (!hasPendingUploads())
        return;
    // Copies the caller recorded before into the same buffers come first, and
    // so do the uploads for the caller's copies after.
    const TarnGpu::MemoryBarrierOptions transferOrder{
        .memoryBarriers = {{.srcStages = PipelineStageFlagBit::TransferBit,
                            .srcMask = AccessFlagBit::TransferWriteBit,
                            .dstStages = PipelineStageFlagBit::TransferBit,
                            .dstMask = AccessFlagBit::TransferWriteBit | AccessFlagBit::TransferReadBit}}};
    recorder.memoryBarrier(transferOrder);
    // Taken only now, because hasPendingUploads() locks the same mutex and one thread must not
    // hold it twice.
    std::shared_lock lock(m_contextsLock);
    for (auto& context : m_contexts) {
        if (!context)
            continue;
        std::lock_guard uploads(context->uploadsLock);
        for (Render::PendingBufferUpload& upload : context->bufferUploads) {
            // The pool hands out parts of larger buffers, hence the source offset. With a staging
            // offset of 256, 64 bytes for offset 16 are copied from 256..319 to 16..79.
            const auto staging = pool.allocate(upload.data.size());
            if (!staging.buffer.isValid())
                continue;
            std::memcpy(staging.mapped, upload.data.data(), upload.data.size());
            recorder.copyBuffer({.src = staging.buffer,
                                 .srcOffset = staging.offset,
                                 .dst = upload.buffer,
                                 .dstOffset = upload.offset,
                                 .byteSize = upload.data.size()});
        }
        // Still under the lock the list was read with, so an upload scheduled meanwhile cannot be
        // cleared unrecorded.
        context->bufferUploads.clear();

        for (Render::PendingTextureUpload& upload : context->textureUploads) {
            const bool hasData = !upload.data.empty() && !upload.regions.empty();
            // A texture without data is only moved to the layout shaders read from; its contents
            // stay undefined.
            if (!hasData) {
                recorder.textureMemoryBarrier({.dstStages = PipelineStageFlagBit::AllGraphicsBit,
                                               .dstMask = AccessFlagBit::ShaderReadBit,
                                               .oldLayout = TextureLayout::Undefined,
                                               .newLayout = TextureLayout::ShaderReadOnlyOptimal,
                                               .texture = upload.texture,
                                               .range = upload.range});
                continue;
            }
            const auto staging = pool.allocate(upload.data.size());
            if (!staging.buffer.isValid())
                continue;
            std::memcpy(staging.mapped, upload.data.data(), upload.data.size());
            // The regions' offsets count from the start of the upload's data: a region at 1024
            // with staging at 4096 reads from 5120.
            for (auto& region : upload.regions)
                region.bufferOffset += staging.offset;
            // Coming from the undefined layout lets the old contents of the range be discarded, so
            // this suits whole uploads, not partial updates that rely on earlier texels.
            recorder.textureMemoryBarrier({.dstStages = PipelineStageFlagBit::TransferBit,
                                           .dstMask = AccessFlagBit::TransferWriteBit,
                                           .oldLayout = TextureLayout::Undefined,
                                           .newLayout = TextureLayout::TransferDstOptimal,
                                           .texture = upload.texture,
                                           .range = upload.range});
            recorder.copyBufferToTexture(
                {.srcBuffer = staging.buffer, .dstTexture = upload.texture, .regions = upload.regions});
            // Makes the copied texels visible to shader reads in the graphics stages and switches
            // to the layout they expect.
            recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                           .srcMask = AccessFlagBit::TransferWriteBit,
                                           .dstStages = PipelineStageFlagBit::AllGraphicsBit,
                                           .dstMask = AccessFlagBit::ShaderReadBit,
                                           .oldLayout = TextureLayout::TransferDstOptimal,
                                           .newLayout = TextureLayout::ShaderReadOnlyOptimal,
                                           .texture = upload.texture,
                                           .range = upload.range});
        }
        context->textureUploads.clear();
    }
    // After the last memcpy, so that it covers everything staged above.
    pool.flush();
    recorder.memoryBarrier(transferOrder);
}

// Adding a mesh renderer twice has no effect. Three structures have to agree: the id's index leads
// to a position in m_meshRenderers, and m_meshRendererIdIndices, parallel to that list, leads from
// the position back to the index.
void Renderer::addMeshRenderer(MeshRenderer* meshRenderer) {
    if (m_meshRendererIds.find(meshRenderer).isValid())
        return;
    const Render::ObjectId id = m_meshRendererIds.issue(meshRenderer);
    if (m_meshRendererById.size() < m_meshRendererIds.indexCount())
        m_meshRendererById.resize(m_meshRendererIds.indexCount());
    // The position is the list's size before the push: the third mesh renderer gets position 2.
    m_meshRendererById[id.index] = {.meshRenderer = meshRenderer,
                                    .position = uint32_t(m_meshRenderers.size())};
    m_meshRenderers.push_back(meshRenderer);
    m_meshRendererIdIndices.push_back(id.index);
    if (m_algorithm)
        m_algorithm->onMeshRendererAdded(meshRenderer);
}

// The lists hold only pointers and positions, which a change does not affect, so only the
// algorithm is told.
void Renderer::changeMeshRenderer(MeshRenderer* meshRenderer) {
    if (m_algorithm)
        m_algorithm->onMeshRendererChanged(meshRenderer);
}

// Removes in constant time, at the cost of the list's order. An unknown mesh renderer is ignored.
void Renderer::removeMeshRenderer(MeshRenderer* meshRenderer) {
    const Render::ObjectId id = m_meshRendererIds.find(meshRenderer);
    if (!id.isValid())
        return;
    // The last mesh renderer fills the gap.
    const uint32_t position = m_meshRendererById[id.index].position;
    // Removing A from [A, B, C] moves C to the front: the list becomes [C, B] and C's position
    // goes from 2 to 0. If the last one is removed there is no gap to fill.
    if (position + 1 != m_meshRenderers.size()) {
        m_meshRenderers[position] = m_meshRenderers.back();
        m_meshRendererIdIndices[position] = m_meshRendererIdIndices.back();
        m_meshRendererById[m_meshRendererIdIndices[position]].position = position;
    }
    m_meshRenderers.pop_back();
    m_meshRendererIdIndices.pop_back();
    // Told once the lists no longer hold the mesh renderer but before its id is retired.
    if (m_algorithm)
        m_algorithm->onMeshRendererRemoved(meshRenderer);
    m_meshRendererIds.retire(meshRenderer);
    m_meshRendererById[id.index] = {};
}

// Empties the renderer of everything taken from the scene while keeping the algorithm and its
// targets. Materials and meshes go before the textures and buffers they refer to.
void Renderer::releaseSceneResources() {
    m_materials.releaseAll();
    m_meshes.releaseAll();
    m_textures.releaseAll();
    m_lights.releaseAll();
    m_buffers.releaseAll();
    m_shaderPrograms.releaseAll();
    for (MeshRenderer* meshRenderer : m_meshRenderers)
        if (m_algorithm)
            m_algorithm->onMeshRendererRemoved(meshRenderer);
    // Cleared only after the loop, which walks this list to tell the algorithm.
    m_meshRenderers.clear();
    m_meshRendererIdIndices.clear();
    m_meshRendererIds.clear();
    // Emptied but not shrunk, so addMeshRenderer() resizes it only when the ids outgrow it.
    std::fill(m_meshRendererById.begin(), m_meshRendererById.end(), HeldMeshRenderer{});
    // Layouts made for the programs just released.
    if (m_algorithm)
        m_algorithm->releaseUnusedPipelineLayouts();
}

} // namespace Aurel
