/*
 * Submits command buffers and presents swapchain images on one VkQueue. Both calls resolve handles
 * through the resource manager into member arrays, leave out those that don't resolve, and point
 * the Vulkan structures at the arrays. The arrays are shared and refilled by each call, so calls
 * on one queue object must not overlap. Successful submissions and waits are reported back to the
 * manager; presents are not.
 */
#include "TarnGpu/vulkan/vulkan_queue.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

VulkanQueue::VulkanQueue(VulkanResourceManager* resourceManager_, VkQueue queue_,
                         const Handle<Device_t>& device_)
    : resourceManager(resourceManager_)
    , queue(queue_)
    , device(device_) {}

GpuResult VulkanQueue::waitUntilIdle() {
    const VkResult result = vkQueueWaitIdle(queue);
    // Only a successful wait proves that the queue's work is done, so the manager is not told of
    // idleness after a failure.
    if (result == VK_SUCCESS)
        resourceManager->queueIdle(*this);
    else
        Logger::logger()->error("Unable to wait for the queue to be idle: {}", int(result));
    return static_cast<GpuResult>(result);
}

GpuResult VulkanQueue::submit(const SubmitOptions& options) {
    m_commandBuffers.clear();
    m_waitSemaphores.clear();
    m_waitStages.clear();
    m_signalSemaphores.clear();
    for (const auto& handle : options.commandBuffers)
        if (const VulkanCommandBuffer* commandBuffer = resourceManager->getCommandBuffer(handle))
            m_commandBuffers.push_back(commandBuffer->commandBuffer);
    for (const auto& handle : options.waitSemaphores) {
        if (const VulkanGpuSemaphore* semaphore = resourceManager->getGpuSemaphore(handle)) {
            m_waitSemaphores.push_back(semaphore->semaphore);
            // Vulkan pairs stages and semaphores by index, so a stage is added only for a
            // semaphore that resolved and both arrays keep the same length.
            m_waitStages.push_back(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
        }
    }
    for (const auto& handle : options.signalSemaphores)
        if (const VulkanGpuSemaphore* semaphore = resourceManager->getGpuSemaphore(handle))
            m_signalSemaphores.push_back(semaphore->semaphore);
    VkFence fence = VK_NULL_HANDLE;
    VulkanFence* signalFence = resourceManager->getFence(options.signalFence);
    // Without a resolved fence the submission goes out with VK_NULL_HANDLE and signals none.
    if (signalFence)
        fence = signalFence->fence;

    // The data() pointers are taken after the arrays are filled, as growth could reallocate them.
    VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    info.commandBufferCount = uint32_t(m_commandBuffers.size());
    info.pCommandBuffers = m_commandBuffers.data();
    info.waitSemaphoreCount = uint32_t(m_waitSemaphores.size());
    info.pWaitSemaphores = m_waitSemaphores.data();
    info.pWaitDstStageMask = m_waitStages.data();
    info.signalSemaphoreCount = uint32_t(m_signalSemaphores.size());
    info.pSignalSemaphores = m_signalSemaphores.data();
    const VkResult result = vkQueueSubmit(queue, 1, &info, fence);
    // A failed submission leaves nothing pending, and its fence unsignalled.
    if (result == VK_SUCCESS)
        resourceManager->beginSubmission(*this, signalFence);
    return static_cast<GpuResult>(result);
}

PresentResult VulkanQueue::present(const PresentOptions& options) {
    m_waitSemaphores.clear();
    m_swapchains.clear();
    m_imageIndices.clear();
    for (const auto& handle : options.waitSemaphores)
        if (const VulkanGpuSemaphore* semaphore = resourceManager->getGpuSemaphore(handle))
            m_waitSemaphores.push_back(semaphore->semaphore);
    for (const auto& info : options.swapchainInfos) {
        if (const VulkanSwapchain* swapchain = resourceManager->getSwapchain(info.swapchain)) {
            // Swapchain and image index are pushed together, since Vulkan matches them by
            // position.
            m_swapchains.push_back(swapchain->swapchain);
            m_imageIndices.push_back(info.imageIndex);
        }
    }
    // Sized before the call because Vulkan writes one result per swapchain through pResults.
    // Entries follow the resolved swapchains, not the options: for A, an unresolved handle and B,
    // result 0 is A's and result 1 is B's.
    m_presentResults.assign(m_swapchains.size(), VK_SUCCESS);

    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = uint32_t(m_waitSemaphores.size());
    info.pWaitSemaphores = m_waitSemaphores.data();
    info.swapchainCount = uint32_t(m_swapchains.size());
    info.pSwapchains = m_swapchains.data();
    info.pImageIndices = m_imageIndices.data();
    info.pResults = m_presentResults.data();
    const VkResult result = vkQueuePresentKHR(queue, &info);

    // Replaced on every present, so the per-swapchain results describe only the latest call. The
    // return value is the overall result, which can report a problem that only one swapchain had.
    m_lastPresentResults.clear();
    for (const VkResult perSwapchain : m_presentResults)
        m_lastPresentResults.push_back(vkResultToPresentResult(perSwapchain));
    return vkResultToPresentResult(result);
}

} // namespace TarnGpu
