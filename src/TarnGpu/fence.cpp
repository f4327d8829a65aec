/*
 * Forwards fence operations to the backend's fence, looked up on each call. When there is none,
 * waiting and resetting report DeviceLost, the status is Error and the external handle is -1.
 */
#include "TarnGpu/fence.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

GpuResult Fence::wait() {
    ApiFence* fence = backend("Fence::wait");
    return fence ? fence->wait() : GpuResult::DeviceLost;
}

GpuResult Fence::reset() {
    ApiFence* fence = backend("Fence::reset");
    return fence ? fence->reset() : GpuResult::DeviceLost;
}

FenceStatus Fence::status() {
    ApiFence* fence = backend("Fence::status");
    return fence ? fence->status() : FenceStatus::Error;
}

int Fence::externalFenceHandle() const {
    ApiFence* fence = backend("Fence::externalFenceHandle");
    return fence ? fence->externalFenceHandle() : -1;
}

} // namespace TarnGpu
