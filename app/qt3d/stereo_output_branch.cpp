/*
 * Builds a short frame-graph chain: this switch, then a clear, then a layer filter.
 */
#include "stereo_output_branch.h"

#include <Qt3DRender/QClearBuffers>
#include <Qt3DRender/QLayerFilter>

StereoOutputBranch::StereoOutputBranch(Qt3DRender::QLayer* outputLayer, Qt3DCore::QNode* parent)
    : Qt3DRender::QNoDraw(parent) {
    setObjectName(QStringLiteral("Output"));
    setComposing(true);
    auto* clear = new Qt3DRender::QClearBuffers(this);
    clear->setBuffers(Qt3DRender::QClearBuffers::ColorDepthBuffer);
    // As the clear's child, the filter shares its render pass; as siblings, the clear's pass would
    // draw unfiltered entities.
    auto* filter = new Qt3DRender::QLayerFilter(clear);
    filter->addLayer(outputLayer);
}

StereoOutputBranch::~StereoOutputBranch() = default;
