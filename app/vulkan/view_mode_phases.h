#pragma once

#include "Aurel/render/render_phase.h"

#include <vector>

namespace Aurel {
class LayerManager;
}

namespace all {

enum class ViewMode {
    Model = 0,
    StereoImage = 1,
};

// What the stereo pass draws in each view mode: the model opaque first, the
// sky behind it where nothing was drawn, then the alpha layer back to front
// with blending; or the photograph alone,
// without depth, as a triangle strip. No phase culls against the frustum.
std::vector<Aurel::RenderPhase> renderPhasesForViewMode(ViewMode mode, const Aurel::LayerManager& layers);

} // namespace all
