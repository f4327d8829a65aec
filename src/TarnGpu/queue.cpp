/*
 * Forwards queue operations to the backend queue, which is looked up again on each call so that a
 * queue whose device was deleted is noticed. When the lookup fails, the methods return a
 * device-lost result or an empty list.
 */
#include "TarnGpu/queue.h"

#include "TarnGpu/gpu_object.h"
#include "TarnGpu/graphics_api.h"
#include "TarnGpu/resource_manager.h"

namespace TarnGpu {

Queue::Queue(GraphicsApi* api, const QueueDescription& description)
    : m_api(api)
    , m_description(description) {}

ApiQueue* Queue::backend(const char* operation) const {
    // A default-constructed Queue has no api pointer and a null handle, so it yields null here
    // without logging.
    ApiQueue* queue = m_api ? m_api->resourceManager()->getQueue(handle()) : nullptr;
    // Queues go with their device.
    if (!queue && handle().isValid())
        detail::reportDeadHandle(operation);
    return queue;
}

GpuResult Queue::waitUntilIdle() {
    ApiQueue* queue = backend("Queue::waitUntilIdle");
    return queue ? queue->waitUntilIdle() : GpuResult::DeviceLost;
}

GpuResult Queue::submit(const SubmitOptions& options) {
    ApiQueue* queue = backend("Queue::submit");
    return queue ? queue->submit(options) : GpuResult::DeviceLost;
}

PresentResult Queue::present(const PresentOptions& options) {
    ApiQueue* queue = backend("Queue::present");
    return queue ? queue->present(options) : PresentResult::DeviceLost;
}

std::vector<PresentResult> Queue::lastPerSwapchainPresentResults() const {
    ApiQueue* queue = backend("Queue::lastPerSwapchainPresentResults");
    return queue ? queue->lastPerSwapchainPresentResults() : std::vector<PresentResult>{};
}

} // namespace TarnGpu
