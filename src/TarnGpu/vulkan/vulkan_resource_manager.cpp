/*
 * Works out how far the GPU has got, in serial numbers counted per device, and carries out
 * deletions that had to wait for it. beginSubmission numbers a submission and polls the fences of
 * earlier ones, while fenceSignalled, queueIdle and deviceIdle raise the completed serials of
 * queues. releaseCompleted then reduces those to one serial for the device and releases the queued
 * objects it covers.
 */
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include "TarnGpu/utils/logging.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace TarnGpu {

VulkanResourceManager::VulkanResourceManager() = default;
VulkanResourceManager::~VulkanResourceManager() = default;

namespace {

void warnAboutChildren(size_t count, std::string_view kind) {
    if (count > 0)
        Logger::logger()->warn("Deleting a device that still has {} live {}", count, kind);
}

} // namespace

void VulkanResourceManager::releaseChildrenOf(const Handle<Device_t>& handle, VulkanDevice& device) {
    // UINT64_MAX covers every serial, so the queue is emptied whatever was recorded as complete.
    // This is right only because the device is idle by now.
    device.pendingDeletions.release(UINT64_MAX, [this, &device](auto& object) { destroy(device, object); });
    forEachDeviceChildKind([&](auto& registry, std::string_view kind) {
        warnAboutChildren(releaseChildren(registry, handle, device), kind);
    });
}

uint64_t VulkanResourceManager::beginSubmission(VulkanQueue& queue, VulkanFence* signalFence) {
    VulkanDevice* device = m_devices.get(queue.device);
    if (!device)
        return 0;
    // A later submission is the other moment the GPU's progress is looked at:
    // a frame loop that never waits still gets its deletions carried out.
    bool advanced = false;
    // All queues of the device are polled, not just the one submitted to, since any of them may be
    // holding deletions back.
    for (const auto& description : device->queueDescriptions) {
        VulkanQueue* q = m_queues.get(description.queue);
        if (!q)
            continue;
        size_t done = 0;
        for (; done < q->inFlight.size(); ++done) {
            const VulkanQueue::InFlight& submission = q->inFlight[done];
            const VulkanFence* fence = m_fences.get(submission.fence);
            // A fence deleted or submitted again since says nothing more
            // about this submission; a later one will.
            if (!fence || fence->pendingSerial != submission.serial)
                continue;
            // Submissions on a queue complete in order, so the first unsignalled fence ends the
            // search on this queue.
            if (vkGetFenceStatus(device->device, fence->fence) != VK_SUCCESS)
                break;
            q->completedSerial = std::max(q->completedSerial, submission.serial);
            advanced = true;
        }
        // Drops finished entries along with those whose fence no longer speaks for them.
        q->inFlight.erase(q->inFlight.begin(), q->inFlight.begin() + std::ptrdiff_t(done));
    }
    if (advanced)
        releaseCompleted(*device);

    // Serials are shared by all queues of the device. A submission without a fence gets one too,
    // and counts as complete once a later fence on its queue signals or the queue is idle.
    const uint64_t serial = ++device->submissionSerial;
    queue.lastSubmittedSerial = serial;
    if (signalFence) {
        signalFence->pendingSerial = serial;
        signalFence->pendingQueue = queue.self;
        queue.inFlight.push_back({serial, signalFence->self});
    }
    // Must follow the update of lastSubmittedSerial, or the new work would already count as
    // complete.
    device->completedSerial = computeCompletedSerial(*device);
    return serial;
}

void VulkanResourceManager::fenceSignalled(VulkanFence& fence) {
    if (fence.pendingSerial == 0)
        return;
    VulkanQueue* queue = m_queues.get(fence.pendingQueue);
    VulkanDevice* device = m_devices.get(fence.device);
    // Clearing the serial makes a second call for the same submission do nothing.
    const uint64_t serial = std::exchange(fence.pendingSerial, 0);
    if (!queue || !device)
        return;
    // Submissions on one queue complete in order.
    queue->completedSerial = std::max(queue->completedSerial, serial);
    releaseCompleted(*device);
}

void VulkanResourceManager::queueIdle(VulkanQueue& queue) {
    queue.completedSerial = queue.lastSubmittedSerial;
    queue.inFlight.clear();
    if (VulkanDevice* device = m_devices.get(queue.device))
        releaseCompleted(*device);
}

void VulkanResourceManager::deviceIdle(VulkanDevice& device) {
    for (const auto& description : device.queueDescriptions) {
        if (VulkanQueue* queue = m_queues.get(description.queue)) {
            queue->completedSerial = queue->lastSubmittedSerial;
            queue->inFlight.clear();
        }
    }
    releaseCompleted(device);
}

uint64_t VulkanResourceManager::computeCompletedSerial(const VulkanDevice& device) {
    // A queue with nothing outstanding holds nothing back.
    uint64_t completed = device.submissionSerial;
    // Say serial 5 is the newest, queue A has completed its last one, 3, and queue B has completed
    // 2 of up to 5: A is skipped and the result is 2.
    for (const auto& description : device.queueDescriptions)
        if (const VulkanQueue* queue = m_queues.get(description.queue);
            queue && queue->completedSerial < queue->lastSubmittedSerial)
            completed = std::min(completed, queue->completedSerial);
    return completed;
}

void VulkanResourceManager::releaseCompleted(VulkanDevice& device) {
    // Updated even with nothing queued, because deleteChild reads it to choose between destroying
    // and queueing.
    device.completedSerial = computeCompletedSerial(device);
    if (device.pendingDeletions.empty())
        return;
    device.pendingDeletions.release(device.completedSerial,
                                    [this, &device](auto& object) { destroy(device, object); });
}

} // namespace TarnGpu
