/*
 * Forwards timestamp recording and readback to the backend recorder; when there is none, writes
 * and resets do nothing and reads return defaults.
 */
#include "TarnGpu/timestamp_query_recorder.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void TimestampQueryRecorder::writeTimestamp(PipelineStageFlags stage) {
    if (auto* recorder = backend(__func__))
        recorder->writeTimestamp(stage);
}

std::vector<std::optional<uint64_t>> TimestampQueryRecorder::queryResults() {
    auto* recorder = backend(__func__);
    return recorder ? recorder->queryResults() : std::vector<std::optional<uint64_t>>{};
}

void TimestampQueryRecorder::reset() {
    if (auto* recorder = backend(__func__))
        recorder->reset();
}

float TimestampQueryRecorder::timestampPeriod() const {
    auto* recorder = backend(__func__);
    // A fallback of 1 keeps tick arithmetic neutral: 500 ticks times 1.0 stays 500, where 0 would
    // erase every duration.
    return recorder ? recorder->timestampPeriod() : 1.0f;
}

} // namespace TarnGpu
