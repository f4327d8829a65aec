#pragma once

#include "Aurel/render/camera_buffer.h"
#include "Aurel/render/camera_data.h"
#include "Aurel/render/lights_buffer.h"
#include "Aurel/scene/light.h"
#include "TarnGpu/buffer.h"

#include <cstdint>
#include <vector>

namespace TarnGpu {
class CommandRecorder;
class Device;
} // namespace TarnGpu

namespace Aurel {
class RenderTarget;
class StereoCamera;
} // namespace Aurel

namespace Aurel::Render {

class LightStorage;
class ResourceDeleter;

// What every draw of a frame reads besides its entity and material: both
// eyes' camera data (896 bytes) and the lights (656 bytes), each in one
// buffer that both frame slots share.
class FrameUniforms {
public:
    void createBuffers(TarnGpu::Device& device);
    void releaseBuffers(ResourceDeleter& deleter);

    // Both eyes' camera data for `sceneTarget`; with `swapEyes` each eye gets
    // the other eye's.
    void updateCamera(const StereoCamera& camera, const RenderTarget& sceneTarget, bool swapEyes);
    // Every light at its entity's place.
    void updateLights(LightStorage& lights);
    // Copies the camera, and the lights when they changed or the buffer is
    // new; the bytes copied. The caller orders the copies.
    uint64_t recordUploads(TarnGpu::CommandRecorder& recorder);

    const StereoCameraData& cameraData() const noexcept { return m_cameraData; }
    const CameraBufferBytes& cameraBytes() const noexcept { return m_cameraBytes; }
    const LightsBufferBytes& lightsBytes() const noexcept { return m_lightsBytes; }
    TarnGpu::Handle<TarnGpu::Buffer_t> cameraBuffer() const noexcept { return m_cameraBuffer.handle(); }
    TarnGpu::Handle<TarnGpu::Buffer_t> lightsBuffer() const noexcept { return m_lightsBuffer.handle(); }

private:
    TarnGpu::Buffer m_cameraBuffer;
    TarnGpu::Buffer m_lightsBuffer;
    StereoCameraData m_cameraData{};
    CameraBufferBytes m_cameraBytes{};
    LightsBufferBytes m_lightsBytes{};
    // What the lights buffer holds, and whether it is new and holds nothing.
    LightsBufferBytes m_uploadedLightsBytes{};
    bool m_lightsBufferFresh = true;
    std::vector<Light::GpuRecord> m_lightRecords;
};

} // namespace Aurel::Render
