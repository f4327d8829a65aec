#pragma once

#include "Aurel/stereo/stereo_forward_algorithm.h"

namespace all {

// The viewer renders straight into a two-layer swapchain, one layer per eye:
// the scene pass is the whole frame, with no composition and no overlays,
// whatever the output mode says.
class StereoRenderAlgorithm : public Aurel::StereoForwardAlgorithm {
public:
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
    render(uint32_t frameSlot, const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
           const TarnGpu::Handle<TarnGpu::Fence_t>& fence) override;
};

} // namespace all
