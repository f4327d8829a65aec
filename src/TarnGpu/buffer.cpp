/*
 * Forwards memory operations to the backend buffer, which each method looks up afresh from the
 * handle. With no resource manager or no buffer found, map() gives nullptr, externalMemoryHandle()
 * gives -1 and the rest do nothing.
 */
#include "TarnGpu/buffer.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

// The backend's own null is passed on too, so check the pointer before use.
void* Buffer::map() {
    ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr;
    return buffer ? buffer->map() : nullptr;
}

void Buffer::unmap() {
    if (ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr)
        buffer->unmap();
}

void Buffer::invalidate() {
    if (ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr)
        buffer->invalidate();
}

void Buffer::flush() {
    if (ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr)
        buffer->flush();
}

int Buffer::externalMemoryHandle() const {
    ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr;
    return buffer ? buffer->externalMemoryHandle() : -1;
}

} // namespace TarnGpu
