#pragma once

#include "common/stereo_output.h"

#include <Qt3DRender/QNoDraw>
#include <array>

namespace Qt3DRender {
class QCameraSelector;
class QLayer;
class QNoPicking;
class QViewport;
} // namespace Qt3DRender

class QStereoProxyCamera;

// The frame-graph branch that tells picking where on the window each eye's
// image is shown, so that the point under the mouse is found in the eye image
// the mouse is over. It draws nothing (an enabled NoDraw). Side by side, each
// half of the window is one view, top and bottom each half; any other output
// is one view over the whole window.
class StereoPickingBranch : public Qt3DRender::QNoDraw {
public:
    // Leaves out entities on `skippedLayer` (the photograph and output quads).
    StereoPickingBranch(Qt3DRender::QLayer* skippedLayer, Qt3DCore::QNode* parent);
    ~StereoPickingBranch() override;

    // Lays the views out for `output` and points them at the eyes of `camera`
    // (the cameras stay as they were while it is null); with `eyesSwapped` the
    // left eye's place shows the right camera's image.
    void update(StereoOutput output, QStereoProxyCamera* camera, bool eyesSwapped = false);

private:
    struct View {
        Qt3DRender::QViewport* viewport = nullptr;
        Qt3DRender::QNoPicking* off = nullptr;
        Qt3DRender::QCameraSelector* camera = nullptr;
    };
    // The left (top) half or the whole window, then the right (bottom) half.
    std::array<View, 2> m_views;
};
