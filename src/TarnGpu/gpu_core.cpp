/*
 * Turns present modes and numeric Vulkan results into fixed text for logs and exception messages,
 * with a fallback text for values that have no case.
 */
#include "TarnGpu/gpu_core.h"

namespace TarnGpu {

const char* presentModeName(PresentMode mode) {
    switch (mode) {
    case PresentMode::Immediate:
        return "Immediate";
    case PresentMode::Mailbox:
        return "Mailbox";
    case PresentMode::Fifo:
        return "Fifo";
    case PresentMode::FifoRelaxed:
        return "Fifo Relaxed";
    case PresentMode::SharedDemandRefresh:
        return "Shared Demand Refresh";
    case PresentMode::SharedContinuousRefresh:
        return "Shared Continuous Refresh";
    }
    // Reached by values cast in from Vulkan that have no enumerator. Having no default case lets
    // compilers warn when a new enumerator is missing above.
    return "Unknown";
}

std::string resultText(int32_t result) {
    switch (result) {
    case 0:
        return "SUCCESS";
    case -1:
        return "OUT OF HOST MEMORY";
    case -2:
        return "OUT OF DEVICE MEMORY";
    case -3:
        return "INITIALIZATION FAILED";
    case -6:
        return "LAYER NOT PRESENT";
    case -7:
        return "EXTENSION NOT PRESENT";
    case -9:
        return "INCOMPATIBLE DRIVER";
    // Results without a case share this text: -4 and 1 both come out as "UNKNOWN RESULT".
    default:
        return "UNKNOWN RESULT";
    }
}

} // namespace TarnGpu
