/*
 * Passes timestamp writes, reads and resets to the backend recorder, looked up anew for each call.
 * Without a recorder, writes and resets do nothing, the results are empty and the period is 1.
 */
#include "TarnGpu/timestamp_query_recorder.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void TimestampQueryRecorder::writeTimestamp(PipelineStageFlags stage) {
    if (auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr)
        recorder->writeTimestamp(stage);
}

// Check the size before pairing values: an end minus a begin needs two entries, and a failed
// lookup gives none.
std::vector<uint64_t> TimestampQueryRecorder::queryResults() {
    auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr;
    return recorder ? recorder->queryResults() : std::vector<uint64_t>{};
}

void TimestampQueryRecorder::reset() {
    if (auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr)
        recorder->reset();
}

float TimestampQueryRecorder::timestampPeriod() const {
    auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr;
    return recorder ? recorder->timestampPeriod() : 1.0f;
}

} // namespace TarnGpu
