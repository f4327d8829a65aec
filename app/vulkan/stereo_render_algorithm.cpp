/*
 * Records one frame as a single scene pass and submits it, returning the semaphore that the
 * submission gives back.
 */
#include "stereo_render_algorithm.h"

#include "Aurel/render/renderer.h"
#include "TarnGpu/command_recorder.h"

namespace all {

TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
StereoRenderAlgorithm::render(uint32_t frameSlot,
                              const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
                              const TarnGpu::Handle<TarnGpu::Fence_t>& fence) {
    TarnGpu::CommandRecorder recorder = startFrame();
    TarnGpu::RenderPassCommandRecorder scenePass;
    // The layers are presented as they are.
    if (beginFrame(recorder, frameSlot, false, scenePass))
        scenePass.end();
    // Runs whether or not a pass was begun, so the semaphores and the fence are still handed on.
    return submitFrame(recorder, frameSlot, waitSemaphores, fence);
}

} // namespace all
