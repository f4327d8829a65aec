#pragma once

#include "Aurel/gui/render/stereo_output_mode.h"
#include "TarnGpu/render_pass_command_recorder_options.h"

#include <array>
#include <cstdint>
#include <span>

namespace Aurel::Render {

// The two built-in programs that draw the scene target's layers onto the
// presentation target as a full-screen quad.
enum class CompositionPipeline : uint32_t {
    Stereo = 0,   // one layer, chosen by the arrayLayer push constant
    Anaglyph = 1, // both layers, mixed; no push constant
};

// One full-screen draw of the composition pass.
struct CompositionStep {
    TarnGpu::Viewport viewport;
    CompositionPipeline pipeline = CompositionPipeline::Stereo;
    bool pushesArrayLayer = false;
    int32_t arrayLayer = 0; // what is pushed at offset 0 when pushesArrayLayer
    uint32_t vertexCount = 6;
};

// The draws of an output mode, in order; none for Layered (and for a mode
// value outside the five).
class CompositionPlan {
public:
    CompositionPlan(StereoOutputMode mode, uint32_t width, uint32_t height) noexcept;

    std::span<const CompositionStep> steps() const noexcept { return {m_steps.data(), m_count}; }
    bool empty() const noexcept { return m_count == 0; }

private:
    void add(const CompositionStep& step) noexcept { m_steps[m_count++] = step; }

    std::array<CompositionStep, 2> m_steps{};
    uint32_t m_count = 0;
};

} // namespace Aurel::Render
