/*
 * Wraps the handle of a timestamp recorder; its calls reach a backend object found through the
 * resource manager.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

#include <vector>

namespace TarnGpu {

class TimestampQueryRecorder : public GpuObject<TimestampQueryRecorder_t> {
public:
    using GpuObject::GpuObject;

    void writeTimestamp(PipelineStageFlags stage);
    std::vector<uint64_t> queryResults();
    void reset();
    float timestampPeriod() const;
};

} // namespace TarnGpu
