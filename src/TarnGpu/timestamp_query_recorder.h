#pragma once

#include "TarnGpu/gpu_object.h"

#include <optional>
#include <vector>

namespace TarnGpu {

class TimestampQueryRecorder : public GpuObject<TimestampQueryRecorder_t> {
public:
    using GpuObject::GpuObject;

    void writeTimestamp(PipelineStageFlags stage);
    // One entry per written query (one per view inside a multiview pass): its
    // value, or none while the GPU has not written it yet.
    std::vector<std::optional<uint64_t>> queryResults();
    void reset();
    float timestampPeriod() const;
};

} // namespace TarnGpu
