#pragma once

#include "common/stereo_output.h"

#include <QVector2D>
#include <Qt3DRender/QMaterial>

namespace Qt3DRender {
class QAbstractTexture;
class QParameter;
} // namespace Qt3DRender

// Composes both eye images into the one image a display without stereo
// buffers shows. Drawn on a clip-space quad covering the window.
class StereoOutputMaterial : public Qt3DRender::QMaterial {
    Q_OBJECT
public:
    StereoOutputMaterial(Qt3DRender::QAbstractTexture* leftEye, Qt3DRender::QAbstractTexture* rightEye,
                         Qt3DCore::QNode* parent = nullptr);
    ~StereoOutputMaterial() override;

    // QuadBuffer is not composed here; it shows as side by side.
    void setOutput(StereoOutput output);

    // Where the window lies on the screen, in device pixels: the screen row of
    // its top row, its height and the screen column of its left column.
    // Interleaved outputs alternate eyes by screen row or column.
    void setWindowRows(int screenRowOfTop, int windowHeight, int screenColumnOfLeft);

    // The floating window: for each eye target, the shares of its width
    // shown black at its left (x) and right (y) edge.
    void setTargetBands(QVector2D leftTarget, QVector2D rightTarget);

private:
    Qt3DRender::QParameter* m_outputMode;
    Qt3DRender::QParameter* m_screenRowOfTop;
    Qt3DRender::QParameter* m_windowHeight;
    Qt3DRender::QParameter* m_screenColumnOfLeft;
    Qt3DRender::QParameter* m_leftEyeBands;
    Qt3DRender::QParameter* m_rightEyeBands;
};
