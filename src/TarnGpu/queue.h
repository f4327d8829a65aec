#pragma once

#include "TarnGpu/queue_options.h"

#include <vector>

namespace TarnGpu {

class GraphicsApi;
class ApiQueue;

// A queue of a device. Queues live as long as their device, so this is a
// plain reference, not an owner.
class Queue {
public:
    Queue() = default;
    Queue(GraphicsApi* api, const QueueDescription& description);

    const Handle<Queue_t>& handle() const noexcept { return m_description.queue; }
    operator Handle<Queue_t>() const noexcept { return m_description.queue; }
    bool isValid() const noexcept { return m_description.queue.isValid(); }
    const QueueDescription& description() const noexcept { return m_description; }
    QueueFlags flags() const noexcept { return m_description.flags; }
    uint32_t queueTypeIndex() const noexcept { return m_description.queueTypeIndex; }

    GpuResult waitUntilIdle();
    GpuResult submit(const SubmitOptions& options);
    PresentResult present(const PresentOptions& options);
    std::vector<PresentResult> lastPerSwapchainPresentResults() const;

private:
    ApiQueue* backend(const char* operation) const;

    GraphicsApi* m_api = nullptr;
    QueueDescription m_description;
};

} // namespace TarnGpu
