#pragma once

#include <Qt3DRender/QNoDraw>

namespace Qt3DRender {
class QLayer;
}

// The frame-graph branch that draws the composed stereo output (the entities on
// its layer) into the window itself, after clearing it. It has no target
// selector: it renders to the window's own surface.
class StereoOutputBranch : public Qt3DRender::QNoDraw {
public:
    explicit StereoOutputBranch(Qt3DRender::QLayer* outputLayer, Qt3DCore::QNode* parent);
    ~StereoOutputBranch() override;

    // With stereo buffers a presenter fills the window; a composed image would
    // only be overwritten.
    void setComposing(bool composing) { setEnabled(!composing); }
};
