#pragma once

#include <cstdint>

namespace TarnGpu {
class CommandRecorder;
class RenderPassCommandRecorder;
} // namespace TarnGpu

namespace Aurel {

class RenderAlgorithm;

// Something drawn on top of the composed stereo image (a HUD, a debug view).
// The algorithm drives it in three steps; what it draws and with what is its
// own business.
class AbstractOverlay {
public:
    virtual ~AbstractOverlay() = default;

    // Once after the algorithm is attached, before the first frame's draws:
    // build the program and whatever GPU objects the overlay needs.
    virtual void createShaderProgram(RenderAlgorithm& algorithm) = 0;
    // Inside the composition pass, after the eyes were composed; the viewport
    // covers the whole presentation target.
    virtual void recordDraws(TarnGpu::RenderPassCommandRecorder& pass, uint32_t frameSlot) = 0;
    // After the composition pass ended, still in the frame's command buffer.
    virtual void postPass(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot) = 0;
};

} // namespace Aurel
