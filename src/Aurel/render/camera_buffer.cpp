/*
 * Copies both eyes' matrices back to back into the shader buffer. The order of the inner list
 * fixes the offsets: projection, third, starts at byte 128 of its block.
 */
#include "Aurel/render/camera_buffer.h"

#include <cstring>

namespace Aurel::Render {

void packCameraBuffer(const StereoCameraData& views, CameraBufferBytes& bytes) noexcept {
    std::byte* out = bytes.data();
    for (const CameraData& view : views) {
        for (const glm::mat4* matrix :
             {&view.view, &view.inverseView, &view.projection, &view.inverseProjection, &view.viewProjection,
              &view.inverseViewProjection, &view.viewport}) {
            std::memcpy(out, matrix, sizeof(glm::mat4));
            out += sizeof(glm::mat4);
        }
    }
}

} // namespace Aurel::Render
