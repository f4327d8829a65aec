#pragma once

#include "Aurel/stereo/stereo_output_mode.h"
#include "TarnGpu/render_pass_command_recorder_options.h"

#include <array>
#include <cstdint>
#include <span>

namespace Aurel::Render {

// The built-in programs that draw the scene target's layers onto the
// presentation target as a full-screen quad.
enum class CompositionPipeline : uint32_t {
    Stereo = 0,         // one layer, chosen by arrayLayer
    Anaglyph = 1,       // both layers, mixed
    TopBottom = 2,      // both layers, one above the other
    Interleaved = 3,    // both layers, alternating by screen row, column or both
    AnaglyphDubois = 4, // both layers, mixed through Dubois's matrices
};
inline constexpr uint32_t kCompositionPipelineCount = 5;

// The push constants every composition program reads (24 bytes at offset 0;
// shaders/stereo/composition_eyes.glsl declares them).
struct CompositionConstants {
    // Stereo: the layer shown. The programs that show both eyes: the layer
    // shown as the left eye, 1 when the eyes are swapped.
    int32_t arrayLayer = 0;
    // Interleaved: the screen row of the presentation target's top row and
    // the screen column of its left column.
    int32_t screenRowOfTop = 0;
    int32_t screenColumnOfLeft = 0;
    // Interleaved: which eye a pixel shows, CompositionInterleave. Dubois
    // anaglyph: the glasses, CompositionGlasses.
    int32_t variant = 0;
    // The floating window: the shares of the eye image's width masked black
    // at the left eye's left edge and at the right eye's right edge.
    float leftEyeBand = 0.0f;
    float rightEyeBand = 0.0f;
};
static_assert(sizeof(CompositionConstants) == 24);

enum class CompositionInterleave : int32_t { Rows = 0, Columns = 1, Checkerboard = 2 };
enum class CompositionGlasses : int32_t { RedCyan = 0, GreenMagenta = 1, AmberBlue = 2 };

// What the composition is asked for besides the mode.
struct CompositionSettings {
    // Every output shows the right eye where the left eye belongs and the
    // other way round.
    bool eyesSwapped = false;
    int32_t screenRowOfTop = 0;
    int32_t screenColumnOfLeft = 0;
    // The floating window's bands, as in CompositionConstants.
    float leftEyeBand = 0.0f;
    float rightEyeBand = 0.0f;
};

// One full-screen draw of the composition pass.
struct CompositionStep {
    TarnGpu::Viewport viewport;
    // The pixels the draw may touch; an empty one is the whole target. A
    // viewport larger than its half of the target (the full-size outputs)
    // is cut at the half's edge by it.
    TarnGpu::Rect2D scissor{};
    CompositionPipeline pipeline = CompositionPipeline::Stereo;
    CompositionConstants constants;
    uint32_t vertexCount = 6;
};

// The draws of an output mode, in order; none for Layered (and for a mode
// value the engine does not know).
class CompositionPlan {
public:
    CompositionPlan(StereoOutputMode mode, uint32_t width, uint32_t height,
                    const CompositionSettings& settings = {}) noexcept;

    std::span<const CompositionStep> steps() const noexcept { return {m_steps.data(), m_count}; }
    bool empty() const noexcept { return m_count == 0; }

private:
    void add(const CompositionStep& step) noexcept { m_steps[m_count++] = step; }

    std::array<CompositionStep, 2> m_steps{};
    uint32_t m_count = 0;
};

} // namespace Aurel::Render
