/*
 * Turns numeric Vulkan results into fixed text for error messages.
 */
#include "TarnGpu/gpu_core.h"

namespace TarnGpu {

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
    // Codes without a case, such as 1 for NotReady, end up here instead of failing.
    default:
        return "UNKNOWN RESULT";
    }
}

} // namespace TarnGpu
