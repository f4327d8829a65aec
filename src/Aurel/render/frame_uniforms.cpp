/*
 * Gathers the camera and light data of a frame as bytes on the CPU, then records their copies into
 * two GPU buffers. The update methods only fill the CPU side, so they have to run before
 * recordUploads() for a frame's values to be in its copies. The camera is copied on each call,
 * while the lights are compared with the bytes last recorded.
 */
#include "Aurel/render/frame_uniforms.h"

#include "Aurel/render/resource_deleter.h"
#include "Aurel/render/storage/light_storage.h"
#include "Aurel/render/targets/render_target.h"
#include "Aurel/render/transform_tracker.h"
#include "TarnGpu/command_recorder.h"
#include "TarnGpu/device.h"

#include <utility>

namespace Aurel::Render {

void FrameUniforms::createBuffers(TarnGpu::Device& device) {
    // Copies out are for inspecting what the shaders read.
    const auto usage = TarnGpu::BufferUsageFlagBits::UniformBufferBit |
                       TarnGpu::BufferUsageFlagBits::TransferDstBit |
                       TarnGpu::BufferUsageFlagBits::TransferSrcBit;
    m_cameraBuffer = device.createBuffer({.label = "camera uniforms",
                                          .size = kCameraBufferSize,
                                          .usage = usage,
                                          .memoryUsage = TarnGpu::MemoryUsage::GpuOnly});
    m_lightsBuffer = device.createBuffer({.label = "lights uniforms",
                                          .size = kLightsBufferSize,
                                          .usage = usage,
                                          .memoryUsage = TarnGpu::MemoryUsage::GpuOnly});
    // A new buffer lacks the bytes m_uploadedLightsBytes describes, so the comparison alone could
    // skip its first copy.
    m_lightsBufferFresh = true;
}

void FrameUniforms::releaseBuffers(ResourceDeleter& deleter) {
    deleter.deleteLater(std::move(m_cameraBuffer));
    deleter.deleteLater(std::move(m_lightsBuffer));
}

void FrameUniforms::updateCamera(const StereoCamera& camera, const RenderTarget& sceneTarget, bool swapEyes) {
    m_cameraData =
        stereoCameraData(camera, sceneTarget.rotation(), sceneTarget.width(), sceneTarget.height());
    // Swapping before packing keeps cameraData() and cameraBytes() in the same eye order.
    if (swapEyes)
        std::swap(m_cameraData[0], m_cameraData[1]);
    packCameraBuffer(m_cameraData, m_cameraBytes);
}

void FrameUniforms::updateLights(LightStorage& lights) {
    m_lightRecords.clear();
    for (Light* light : lights.lights()) {
        LightResource* resource = lights.find(light);
        if (!resource)
            continue;
        // Multiplying the origin with w = 1 picks out the matrix's translation, so the entity's
        // rotation and scale have no effect on the position.
        const glm::vec4 position = worldMatrixOf(light->entity.get()) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        // The position is stored in the light's own resource as well, since the record pushed
        // below is a copy of it.
        resource->record.worldPosition = glm::vec3(position);
        m_lightRecords.push_back(resource->record);
    }
    // All records found are passed on; the packing keeps the first eight, so the order of lights()
    // decides which ones reach the shaders.
    packLightsBuffer(m_lightRecords, m_lightsBytes);
}

uint64_t FrameUniforms::recordUploads(TarnGpu::CommandRecorder& recorder) {
    uint64_t uploaded = 0;
    if (m_cameraBuffer.isValid()) {
        recorder.updateBuffer({.dstBuffer = m_cameraBuffer.handle(),
                               .data = m_cameraBytes.data(),
                               .byteSize = m_cameraBytes.size()});
        uploaded += m_cameraBytes.size();
    }
    if (m_lightsBuffer.isValid() && (m_lightsBufferFresh || m_lightsBytes != m_uploadedLightsBytes)) {
        recorder.updateBuffer({.dstBuffer = m_lightsBuffer.handle(),
                               .data = m_lightsBytes.data(),
                               .byteSize = m_lightsBytes.size()});
        uploaded += m_lightsBytes.size();
        // Remembered only when a copy is recorded, so a call without a valid lights buffer leaves
        // the change pending.
        m_uploadedLightsBytes = m_lightsBytes;
        m_lightsBufferFresh = false;
    }
    return uploaded;
}

} // namespace Aurel::Render
