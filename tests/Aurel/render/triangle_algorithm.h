/*
 * Drives one frame in two steps: update builds the missing pipelines and bind groups, then render
 * records uploads, uniform writes, the pass and the optional copy into one command buffer and
 * submits it. Command buffers, read-back buffers and their extents are held per frame slot, so a
 * slot's objects are replaced only when its turn comes round again. Pipelines are keyed by mesh
 * renderer and dropped when that renderer changes or leaves. After a frame on a single-image
 * target, lastFramePixels waits for the slot's fence and returns the copied pixels.
 */
#pragma once

// A small render algorithm for the renderer tests: clears target 0, draws
// every mesh renderer with its material (uniform buffers of set 0, filled
// every frame from the material's uniform data generator) and copies the
// target into a read-back buffer of the frame slot.

#include "Aurel/scene/buffer.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/render/render_algorithm.h"
#include "Aurel/render/targets/render_target.h"
#include "Aurel/render/renderer.h"
#include "Aurel/render/targets/swapchain_render_target.h"
#include "Aurel/scene/shader_program.h"
#include "TarnGpu/device.h"
#include "gpu_test_support.h"

#include <array>
#include <map>
#include <vector>

namespace aurel_test {

class TriangleAlgorithm : public Aurel::RenderAlgorithm {
public:
    std::array<float, 4> clearColor{0.0f, 0.0f, 1.0f, 1.0f};
    int attachedCount = 0;
    int detachedCount = 0;
    int updates = 0;
    // What the last submission signalled.
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t> lastRenderComplete;
    int skippedDraws = 0; // mesh renderers whose pipeline could not be made
    std::vector<Aurel::MeshRenderer*> meshRenderers;

    void onAttached() override { ++attachedCount; }
    // Hands over everything that submitted frames may still be using instead of destroying it on
    // the spot. The renderer must still be set while this runs, because the deleter is reached
    // through it.
    void onDetached() override {
        ++detachedCount;
        auto& deleter = renderer()->resourceDeleter();
        for (auto& [key, pipeline] : m_pipelines)
            deleter.deleteLater(std::move(pipeline.pipeline));
        m_pipelines.clear();
        for (auto& readback : m_readback)
            deleter.deleteLater(std::move(readback));
        for (auto& commands : m_commands)
            deleter.deleteLater(std::move(commands));
    }
    void onMeshRendererAdded(Aurel::MeshRenderer* meshRenderer) override {
        meshRenderers.push_back(meshRenderer);
    }
    // Dropping the pipeline is enough: the next update finds no entry for this mesh renderer and
    // builds one from its current mesh and material.
    void onMeshRendererChanged(Aurel::MeshRenderer* meshRenderer) override { dropPipeline(meshRenderer); }
    void onMeshRendererRemoved(Aurel::MeshRenderer* meshRenderer) override {
        // Leaves the list before the pipeline is dropped, so neither update nor render visits the
        // pointer again.
        std::erase(meshRenderers, meshRenderer);
        dropPipeline(meshRenderer);
    }
    void onRenderTargetAboutToChange(Aurel::RenderTarget*) override {
        // Pipelines stay valid for a new size; the read-back buffers do not.
        for (auto& readback : m_readback)
            renderer()->resourceDeleter().deleteLater(std::move(readback));
    }

    bool canRender(uint32_t) const override { return true; }

    // Must run before render for a new mesh renderer to appear, since draw passes over those that
    // have no pipeline yet.
    void update(uint32_t) override {
        ++updates;
        for (Aurel::MeshRenderer* meshRenderer : meshRenderers)
            preparePipeline(meshRenderer);
        // Every frame: the uniforms are written every frame.
        renderer()->setNeedsUpdate();
    }

    TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
    render(uint32_t slot, const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
           const TarnGpu::Handle<TarnGpu::Fence_t>& fence) override {
        using namespace TarnGpu;
        Aurel::Renderer& r = *renderer();
        Aurel::RenderTarget* target = r.renderTarget(0);
        CommandRecorder recorder = r.device().createCommandRecorder({.queue = r.graphicsQueue().handle()});
        // The previous frames' shader reads come before this frame's writes.
        recorder.memoryBarrier({.memoryBarriers = {{.srcStages = PipelineStageFlagBit::AllGraphicsBit,
                                                    .dstStages = PipelineStageFlagBit::TransferBit,
                                                    .dstMask = AccessFlagBit::TransferWriteBit}}});
        // Uploads and uniform writes are transfer work, which Vulkan does not allow inside a
        // render pass, so both are recorded before the pass begins and between the two barriers.
        r.recordPendingUploads(recorder);
        writeUniforms(recorder);
        // Makes the transfer writes above visible to vertex fetch, index reads and uniform reads
        // in both shader stages. Without it the draws could read old or half-written data.
        recorder.memoryBarrier(
            {.memoryBarriers = {{.srcStages = PipelineStageFlagBit::TransferBit,
                                 .srcMask = AccessFlagBit::TransferWriteBit,
                                 .dstStages = PipelineStageFlagBit::VertexInputBit |
                                              PipelineStageFlagBit::VertexShaderBit |
                                              PipelineStageFlagBit::FragmentShaderBit,
                                 .dstMask = AccessFlagBit::VertexAttributeReadBit |
                                            AccessFlagBit::IndexReadBit | AccessFlagBit::UniformReadBit}}});

        const uint32_t imageIndex = currentImage(target);
        // The pass leaves the image in the layout its next user needs: transfer source when it is
        // copied below, present source when it goes to the window.
        RenderPassCommandRecorder pass = recorder.beginRenderPass(
            {.colorAttachments = {{.view = target->textureView(imageIndex),
                                   .clearValue = ColorClearValue::fromFloats(clearColor[0], clearColor[1],
                                                                             clearColor[2], clearColor[3]),
                                   .finalLayout = readsBack(target) ? TextureLayout::TransferSrcOptimal
                                                                    : TextureLayout::PresentSrc}},
             .viewCount = 1});
        pass.setViewport({.width = float(target->width()), .height = float(target->height())});
        pass.setScissor({.extent = {target->width(), target->height()}});
        for (Aurel::MeshRenderer* meshRenderer : meshRenderers)
            draw(pass, meshRenderer, slot);
        pass.end();

        if (readsBack(target)) {
            Buffer& readback = readbackBuffer(slot, target);
            // Old and new layout are equal because the pass has already moved the image to
            // TransferSrcOptimal. The barrier only makes the copy wait for the colour writes.
            recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::ColorAttachmentOutputBit,
                                           .srcMask = AccessFlagBit::ColorAttachmentWriteBit,
                                           .dstStages = PipelineStageFlagBit::TransferBit,
                                           .dstMask = AccessFlagBit::TransferReadBit,
                                           .oldLayout = TextureLayout::TransferSrcOptimal,
                                           .newLayout = TextureLayout::TransferSrcOptimal,
                                           .texture = target->texture(0),
                                           .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
            recorder.copyTextureToBuffer(
                {.srcTexture = target->texture(0),
                 .dstBuffer = readback,
                 .regions = {{.textureSubResource = {.aspectMask = TextureAspectFlagBits::ColorBit},
                              .textureExtent = {target->width(), target->height(), 1}}}});
            // The extent is stored with the slot because the target may have another size by the
            // time the pixels are read.
            m_readbackExtent[slot] = {target->width(), target->height()};
        }
        // The slot's fence was waited on: its previous commands are done.
        m_commands[slot] = recorder.finish();
        // The same semaphore is signalled by the submission, returned to the caller and kept in a
        // public field, so a test can compare what the renderer waits on with what was signalled.
        lastRenderComplete = renderCompleteSemaphore(slot);
        // The submit options are a member reused from frame to frame, so every field used here is
        // set again each time and no semaphore or fence carries over.
        m_submit.commandBuffers = {m_commands[slot].handle()};
        m_submit.waitSemaphores = waitSemaphores;
        m_submit.signalSemaphores = {lastRenderComplete};
        m_submit.signalFence = fence;
        r.graphicsQueue().submit(m_submit);
        // Tells lastFramePixels which slot's fence to wait on and which buffer to read.
        m_lastSlot = slot;
        return lastRenderComplete;
    }

    void afterRender(uint32_t) override {}

    // The pixels of the last rendered frame, after waiting for it.
    std::vector<gpu_test::Rgba> lastFramePixels() {
        // Without this wait the GPU could still be writing the buffer. The last frame must have
        // gone to a single-image target, as no copy is recorded for others.
        renderer()->frameFence(m_lastSlot).wait();
        const auto [w, h] = m_readbackExtent[m_lastSlot];
        // One operand is widened before multiplying so the pixel count is not computed in 32 bits.
        // A 128 × 96 frame gives 12288 pixels.
        return gpu_test::readPixels(m_readback[m_lastSlot], size_t(w) * h);
    }
    // Needs no wait, as the extent is noted on the CPU while the frame is recorded.
    std::pair<uint32_t, uint32_t> lastFrameExtent() const { return m_readbackExtent[m_lastSlot]; }

private:
    // A frame in flight may still use the pipeline.
    void dropPipeline(Aurel::MeshRenderer* meshRenderer) {
        // A mesh renderer that never got a pipeline has no entry, and then there is nothing to do.
        if (auto it = m_pipelines.find(meshRenderer); it != m_pipelines.end()) {
            renderer()->resourceDeleter().deleteLater(std::move(it->second.pipeline));
            m_pipelines.erase(it);
        }
    }

    // The image count decides both the final layout and the copy, so render must ask this same
    // question in both places.
    static bool readsBack(const Aurel::RenderTarget* target) { return target->imageCount() == 1; }
    // The cast gives null for a target that is not a swapchain, and such a target is drawn through
    // its image 0.
    static uint32_t currentImage(Aurel::RenderTarget* target) {
        auto* swapchain = dynamic_cast<Aurel::SwapchainRenderTarget*>(target);
        return swapchain ? swapchain->currentImageIndex() : 0;
    }

    TarnGpu::Buffer& readbackBuffer(uint32_t slot, const Aurel::RenderTarget* target) {
        // Four bytes per pixel, so the target's colour format must have that size. 128 × 96 gives
        // 49152 bytes.
        const uint64_t size = uint64_t(target->width()) * target->height() * 4;
        // Only the byte count is compared: going from 128 × 96 to 96 × 128 keeps the buffer, and
        // the separately stored extent tells the two shapes apart.
        if (!m_readback[slot].isValid() || m_readbackSize[slot] != size) {
            renderer()->resourceDeleter().deleteLater(std::move(m_readback[slot]));
            m_readback[slot] =
                renderer()->device().createBuffer({.label = "read-back",
                                                   .size = size,
                                                   .usage = TarnGpu::BufferUsageFlagBits::TransferDstBit,
                                                   .memoryUsage = TarnGpu::MemoryUsage::GpuToCpu});
            m_readbackSize[slot] = size;
        }
        return m_readback[slot];
    }

    // Safe to call every frame: a pipeline or a set of bind groups that exists is left alone, and
    // whatever could not be made yet is tried again at the next update.
    void preparePipeline(Aurel::MeshRenderer* meshRenderer) {
        Aurel::Mesh* mesh = meshRenderer->mesh.get();
        Aurel::Material* material = meshRenderer->material.get();
        if (!mesh || !material)
            return;
        if (!m_pipelines.count(meshRenderer)) {
            const Aurel::ShaderProgram* program = material->shaderProgram.get();
            const Aurel::RenderTarget* target = renderer()->renderTarget(0);
            Aurel::RenderStateSet states;
            // The target enters the pipeline through its colour format and not its size, which the
            // viewport and scissor supply while recording.
            states.colorTargets =
                std::vector<TarnGpu::RenderTargetOptions>{{.format = target->colorFormat()}};
            Aurel::Render::Pipeline pipeline = createPipeline(&mesh->vertexFormat.get(), program, &states, 1);
            if (!pipeline.isValid()) {
                // Nothing is stored on failure, so the attempt is repeated and counted at every
                // update: one broken shader over three updates adds 3.
                ++skippedDraws;
                return;
            }
            m_pipelines.emplace(meshRenderer, std::move(pipeline));
        }
        // Set 0 binding 0 of every frame slot: the material's uniform buffer.
        Aurel::MaterialResource* resource = renderer()->materials().find(material);
        // Slot 0 stands for all slots, since the loop below fills them together. The bind groups
        // belong to the material's resource, so mesh renderers sharing a material use the ones the
        // first of them made.
        if (!resource || !resource->bindGroups[0].empty() || material->uniformBuffers.get().empty())
            return;
        // Only the first uniform buffer of the material is bound. Until it has a valid GPU buffer
        // the method returns and a later update tries again.
        const auto* buffer = renderer()->buffers().find(material->uniformBuffers.get().front().buffer);
        if (!buffer || !buffer->buffer.isValid())
            return;
        // Each slot's group covers 16 bytes starting at that slot's own offset. The pipeline
        // lookup cannot fail here, as the entry either existed or was added above.
        for (uint32_t slot = 0; slot < kFrameSlots; ++slot)
            resource->bindGroups[slot].push_back(renderer()->device().createBindGroup(
                {.layout = m_pipelines.at(meshRenderer).bindGroupLayouts.at(0),
                 .resources = {{.binding = 0,
                                .resource = {.type = TarnGpu::ResourceBindingType::UniformBuffer,
                                             .buffer = buffer->buffer.handle(),
                                             .offset = buffer->frameSlotOffset(slot),
                                             .size = 16}}}}));
    }

    // Goes through every material the renderer holds a resource for, drawn or not, and skips those
    // without a generator and buffers that have no valid GPU buffer yet.
    void writeUniforms(TarnGpu::CommandRecorder& recorder) {
        for (auto& [material, resource] : renderer()->materials().resources()) {
            const auto& generator = material->uniformDataGenerator();
            if (!generator)
                continue;
            for (const auto& entry : material->uniformBuffers.get()) {
                const auto* buffer = renderer()->buffers().find(entry.buffer);
                if (!buffer || !buffer->buffer.isValid())
                    continue;
                // The next entry overwrites these bytes, so this relies on updateBuffer taking its
                // copy while recording.
                m_uniformBytes = generator(entry.set, entry.binding);
                recorder.updateBuffer({.dstBuffer = buffer->buffer.handle(),
                                       .dstOffset = entry.offset,
                                       .data = m_uniformBytes.data(),
                                       .byteSize = m_uniformBytes.size()});
            }
        }
    }

    // Silently draws nothing while the pipeline, the mesh or material resource, or the first
    // vertex buffer is missing, so a half-loaded scene still renders its clear colour.
    void draw(TarnGpu::RenderPassCommandRecorder& pass, Aurel::MeshRenderer* meshRenderer, uint32_t slot) {
        const auto pipeline = m_pipelines.find(meshRenderer);
        if (pipeline == m_pipelines.end())
            return;
        const Aurel::Render::MeshResource* mesh = renderer()->meshes().find(meshRenderer->mesh.get());
        const Aurel::MaterialResource* material = renderer()->materials().find(meshRenderer->material.get());
        if (!mesh || !material || mesh->vertexBuffers.empty() || !mesh->vertexBuffers[0].buffer.isValid())
            return;
        pass.setPipeline(pipeline->second.pipeline.handle());
        pass.setVertexBuffer(0, mesh->vertexBuffers[0].buffer, mesh->vertexBuffers[0].offsets[slot]);
        // The position in the slot's list is the set number. A material without bind groups makes
        // the loop run zero times.
        for (uint32_t set = 0; set < material->bindGroups[slot].size(); ++set)
            pass.setBindGroup(set, material->bindGroups[slot][set].handle(), pipeline->second.layout);
        // The draw is not indexed: vertices are taken in order from vertex buffer 0, and an index
        // buffer on the mesh has no effect.
        pass.draw(TarnGpu::DrawCommand{.vertexCount = mesh->vertexCount});
    }

    // The key is a plain pointer that owns nothing. Entries must go when the mesh renderer is
    // removed, or another one at the same address would find the old pipeline.
    std::map<Aurel::MeshRenderer*, Aurel::Render::Pipeline> m_pipelines;
    std::array<TarnGpu::Buffer, kFrameSlots> m_readback;
    // Bytes each read-back buffer was created with, compared in readbackBuffer to decide whether
    // it still fits.
    std::array<uint64_t, kFrameSlots> m_readbackSize{};
    std::array<std::pair<uint32_t, uint32_t>, kFrameSlots> m_readbackExtent{};
    // Holds each slot's command buffer while the GPU may be executing it. The next frame in that
    // slot replaces it.
    std::array<TarnGpu::CommandBuffer, kFrameSlots> m_commands;
    TarnGpu::SubmitOptions m_submit;
    std::vector<std::byte> m_uniformBytes;
    uint32_t m_lastSlot = 0;
};

} // namespace aurel_test
