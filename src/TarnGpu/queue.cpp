/*
 * Forwards queue operations to the backend queue, looked up by handle on each call instead of
 * through a stored pointer. A default queue has no api pointer, so the lookup is skipped and a
 * fallback result is returned.
 */
#include "TarnGpu/queue.h"

#include "TarnGpu/graphics_api.h"
#include "TarnGpu/resource_manager.h"

namespace TarnGpu {

Queue::Queue(GraphicsApi* api, const QueueDescription& description)
    : m_api(api)
    , m_description(description) {}

void Queue::waitUntilIdle() {
    // With no backend queue this returns at once, without waiting for anything.
    if (ApiQueue* queue = m_api ? m_api->resourceManager()->getQueue(handle()) : nullptr)
        queue->waitUntilIdle();
}

GpuResult Queue::submit(const SubmitOptions& options) {
    ApiQueue* queue = m_api ? m_api->resourceManager()->getQueue(handle()) : nullptr;
    // A handle that no longer resolves is reported as DeviceLost, not as a separate error.
    return queue ? queue->submit(options) : GpuResult::DeviceLost;
}

PresentResult Queue::present(const PresentOptions& options) {
    ApiQueue* queue = m_api ? m_api->resourceManager()->getQueue(handle()) : nullptr;
    return queue ? queue->present(options) : PresentResult::DeviceLost;
}

std::vector<PresentResult> Queue::lastPerSwapchainPresentResults() const {
    ApiQueue* queue = m_api ? m_api->resourceManager()->getQueue(handle()) : nullptr;
    return queue ? queue->lastPerSwapchainPresentResults() : std::vector<PresentResult>{};
}

} // namespace TarnGpu
