#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vector>
#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

class VulkanQueue : public ApiQueue {
public:
    VulkanQueue() = default;
    // Stores the pointer and handles without taking ownership; the resource manager has to outlive
    // the queue object, since submit and present go through it.
    VulkanQueue(VulkanResourceManager* resourceManager, VkQueue queue, const Handle<Device_t>& device);

    GpuResult waitUntilIdle() override;
    GpuResult submit(const SubmitOptions& options) override;
    PresentResult present(const PresentOptions& options) override;
    std::vector<PresentResult> lastPerSwapchainPresentResults() const override {
        return m_lastPresentResults;
    }

    VulkanResourceManager* resourceManager = nullptr;
    VkQueue queue = VK_NULL_HANDLE;
    Handle<Device_t> device;
    Handle<Queue_t> self;

    // Serials of the device's submissions made on this queue: the newest one,
    // and the newest one known to be complete.
    uint64_t lastSubmittedSerial = 0;
    uint64_t completedSerial = 0;
    // Fenced submissions not yet known to be complete, oldest first.
    struct InFlight {
        uint64_t serial;
        Handle<Fence_t> fence;
    };
    std::vector<InFlight> inFlight;

private:
    // Kept between calls so that steady-state frames allocate nothing.
    std::vector<VkCommandBuffer> m_commandBuffers;
    std::vector<VkSemaphore> m_waitSemaphores;
    std::vector<VkPipelineStageFlags> m_waitStages;
    std::vector<VkSemaphore> m_signalSemaphores;
    std::vector<VkSwapchainKHR> m_swapchains;
    std::vector<uint32_t> m_imageIndices;
    std::vector<VkResult> m_presentResults;
    // Replaced by each present; empty until the first one.
    std::vector<PresentResult> m_lastPresentResults;
};

} // namespace TarnGpu
