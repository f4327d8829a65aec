#include "TarnGpu/fence.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void Fence::wait() {
    if (ApiFence* fence = backend("Fence::wait"))
        fence->wait();
}

void Fence::reset() {
    if (ApiFence* fence = backend("Fence::reset"))
        fence->reset();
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
