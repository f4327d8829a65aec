#include "stereo_picking_branch.h"

#include "stereo_proxy_camera.h"

#include <Qt3DRender/QCameraSelector>
#include <Qt3DRender/QLayerFilter>
#include <Qt3DRender/QNoPicking>
#include <Qt3DRender/QViewport>

StereoPickingBranch::StereoPickingBranch(Qt3DRender::QLayer* skippedLayer, Qt3DCore::QNode* parent)
    : Qt3DRender::QNoDraw(parent) {
    setObjectName(QStringLiteral("Picking"));
    auto* filter = new Qt3DRender::QLayerFilter(this);
    filter->addLayer(skippedLayer);
    filter->setFilterMode(Qt3DRender::QLayerFilter::DiscardAnyMatchingLayers);
    for (View& view : m_views) {
        view.viewport = new Qt3DRender::QViewport(filter);
        view.off = new Qt3DRender::QNoPicking(view.viewport);
        view.camera = new Qt3DRender::QCameraSelector(view.off);
    }
}

StereoPickingBranch::~StereoPickingBranch() = default;

void StereoPickingBranch::update(StereoOutput output, QStereoProxyCamera* camera, bool eyesSwapped) {
    // Side by side or top and bottom: each half of the window shows one eye's whole frame.
    // The full-size layouts pick through the same halves: each half then
    // stands for its eye's whole frame, squeezed.
    const bool sideBySide = output == StereoOutput::SideBySide || output == StereoOutput::SideBySideFull;
    const bool topBottom = output == StereoOutput::TopBottom || output == StereoOutput::TopBottomFull;
    View& first = m_views[0];
    View& second = m_views[1];
    first.viewport->setNormalizedRect(sideBySide  ? QRectF(0, 0, 0.5, 1)
                                      : topBottom ? QRectF(0, 0, 1, 0.5)
                                                  : QRectF(0, 0, 1, 1));
    second.viewport->setNormalizedRect(topBottom ? QRectF(0, 0.5, 1, 0.5) : QRectF(0.5, 0, 0.5, 1));
    first.off->setEnabled(false);
    second.off->setEnabled(!sideBySide && !topBottom);
    if (!camera)
        return;
    Qt3DCore::QEntity* leftShown = eyesSwapped ? camera->rightCamera : camera->leftCamera;
    Qt3DCore::QEntity* rightShown = eyesSwapped ? camera->leftCamera : camera->rightCamera;
    // A single image shows the right eye only in right-eye output; anaglyphs,
    // rows and quad-buffered stereo are matched with the left eye, the eye the
    // cursor follows.
    first.camera->setCamera(output == StereoOutput::RightEye ? rightShown : leftShown);
    second.camera->setCamera(rightShown);
}
