/*
 * Each method looks up the backend's buffer by operation name on every call and forwards to it.
 * When the lookup gives null, mapping returns a null pointer, the external handle is -1 and the
 * other calls do nothing.
 */
#include "TarnGpu/buffer.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void* Buffer::map() {
    ApiBuffer* buffer = backend("Buffer::map");
    return buffer ? buffer->map() : nullptr;
}

void Buffer::unmap() {
    if (ApiBuffer* buffer = backend("Buffer::unmap"))
        buffer->unmap();
}

void Buffer::invalidate() {
    if (ApiBuffer* buffer = backend("Buffer::invalidate"))
        buffer->invalidate();
}

void Buffer::flush() {
    if (ApiBuffer* buffer = backend("Buffer::flush"))
        buffer->flush();
}

int Buffer::externalMemoryHandle() const {
    ApiBuffer* buffer = backend("Buffer::externalMemoryHandle");
    return buffer ? buffer->externalMemoryHandle() : -1;
}

} // namespace TarnGpu
