/*
 * Plain data passed to and from a queue: what to submit, what to present, and how a device
 * describes a queue.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <vector>

namespace TarnGpu {

struct SubmitOptions {
    std::vector<Handle<CommandBuffer_t>> commandBuffers;
    std::vector<Handle<GpuSemaphore_t>> waitSemaphores;
    std::vector<Handle<GpuSemaphore_t>> signalSemaphores;
    // Left at its default this is the null handle, which gives the CPU no fence to wait on.
    Handle<Fence_t> signalFence;
};

struct SwapchainImage {
    Handle<Swapchain_t> swapchain;
    uint32_t imageIndex = 0;
};

struct PresentOptions {
    std::vector<Handle<GpuSemaphore_t>> waitSemaphores;
    std::vector<SwapchainImage> swapchainInfos;
};

struct QueueDescription {
    Handle<Queue_t> queue;
    QueueFlags flags;
    // In Vulkan, 0 means the queue family has no timestamps; otherwise just this many low bits of
    // a timestamp are meaningful.
    uint32_t timestampValidBits = 0;
    Extent3D minImageTransferGranularity;
    uint32_t queueTypeIndex = 0;
};

} // namespace TarnGpu
