/*
 * Holds the creation parameters for fences and semaphores.
 */
#pragma once

#include "TarnGpu/gpu_core.h"

#include <string>

namespace TarnGpu {

struct FenceOptions {
    std::string label;
    // Set this when a loop waits before its first submit; an unsignalled fence would block there
    // with no work to signal it.
    bool createSignalled = false;
    ExternalFenceHandleTypeFlags externalFenceHandleType;
};

struct GpuSemaphoreOptions {
    std::string label;
    ExternalSemaphoreHandleTypeFlags externalSemaphoreHandleType;
};

} // namespace TarnGpu
