/*
 * Forwards fence operations to the backend fence, looked up by handle on every call.
 */
#include "TarnGpu/fence.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void Fence::wait() {
    if (ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr)
        fence->wait();
}

void Fence::reset() {
    if (ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr)
        fence->reset();
}

FenceStatus Fence::status() {
    ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr;
    // A fence that cannot be found reports Error, so a polling loop must not wait for Signalled
    // alone.
    return fence ? fence->status() : FenceStatus::Error;
}

int Fence::externalFenceHandle() const {
    ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr;
    // -1 stands for no external handle.
    return fence ? fence->externalFenceHandle() : -1;
}

} // namespace TarnGpu
