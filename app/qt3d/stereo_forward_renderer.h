#pragma once

#include "stereo_output.h"

#include <QSize>
#include <Qt3DRender/QRenderSurfaceSelector>

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DRender {
class QCameraSelector;
class QLayer;
class QLayerFilter;
class QNoDraw;
class QNoPicking;
class QViewport;
class QRenderTarget;
class QTexture2D;
} // namespace Qt3DRender

class QStereoProxyCamera;
class StereoOutputEntity;

// The frame graph of the Qt 3D viewer. Every frame is rendered once per eye,
// either the model scene (through the proxy camera) or the two halves of the
// stereo photograph. Each eye renders into its own colour and depth target;
// a last branch then shows both eyes on the window: composed into one image
// (side by side, anaglyph or one eye) or, on a window with stereo buffers,
// left and right back buffer are filled by a StereoBufferPresenter instead.
class QStereoForwardRenderer : public Qt3DRender::QRenderSurfaceSelector {
    Q_OBJECT
public:
    enum class Mode { Scene = 0, StereoImage = 1 };
    Q_ENUM(Mode)

    explicit QStereoForwardRenderer(Qt3DCore::QNode* parent = nullptr);
    ~QStereoForwardRenderer() override;

    void setCamera(QStereoProxyCamera* camera);
    QStereoProxyCamera* camera() const { return m_camera; }

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    Qt3DRender::QLayer* leftImageLayer() const { return m_leftImageLayer; }
    Qt3DRender::QLayer* rightImageLayer() const { return m_rightImageLayer; }
    Qt3DRender::QLayer* stereoImageLayer() const { return m_stereoImageLayer; }

    // Creates, under the scene root, the quad that shows the composed output.
    // Call once; until then the window shows only the clear colour.
    StereoOutputEntity* createOutputEntity(Qt3DCore::QEntity* sceneRoot);

    void setStereoOutput(StereoOutput output);
    StereoOutput stereoOutput() const { return m_output; }

    // The size of each eye's target in device pixels: the window's.
    void setEyeTargetSize(QSize size);
    QSize eyeTargetSize() const { return m_eyeTargetSize; }

    Qt3DRender::QTexture2D* leftEyeTexture() const { return m_leftEyeColor; }
    Qt3DRender::QTexture2D* rightEyeTexture() const { return m_rightEyeColor; }

    // Frame-graph nodes, for whoever inspects or drives the graph.
    Qt3DRender::QCameraSelector* leftCameraSelector() const { return m_leftCameraSelector; }
    Qt3DRender::QCameraSelector* rightCameraSelector() const { return m_rightCameraSelector; }
    Qt3DRender::QNoDraw* sceneSwitch() const { return m_sceneSwitch; }
    Qt3DRender::QNoDraw* stereoImageSwitch() const { return m_stereoImageSwitch; }
    Qt3DRender::QNoDraw* outputSwitch() const { return m_outputSwitch; }
    Qt3DRender::QRenderTarget* leftEyeTarget() const { return m_leftEyeTarget; }
    Qt3DRender::QRenderTarget* rightEyeTarget() const { return m_rightEyeTarget; }
    Qt3DRender::QLayer* outputLayer() const { return m_outputLayer; }

signals:
    void cameraChanged();

private:
    Qt3DRender::QRenderTarget* createEyeTarget(Qt3DRender::QTexture2D*& color,
                                               Qt3DRender::QTexture2D*& depth);
    void buildSceneBranch(Qt3DCore::QNode* parent);
    void buildImageBranch(Qt3DCore::QNode* parent);
    void buildOutputBranch(Qt3DCore::QNode* parent);
    void buildPickingBranch(Qt3DCore::QNode* parent);
    void updatePicking();

    Mode m_mode = Mode::Scene;
    Qt3DRender::QCameraSelector* m_leftCameraSelector = nullptr;
    Qt3DRender::QCameraSelector* m_rightCameraSelector = nullptr;
    Qt3DRender::QLayer* m_leftImageLayer = nullptr;
    Qt3DRender::QLayer* m_rightImageLayer = nullptr;
    Qt3DRender::QLayer* m_stereoImageLayer = nullptr;
    Qt3DRender::QNoDraw* m_sceneSwitch = nullptr;
    Qt3DRender::QNoDraw* m_stereoImageSwitch = nullptr;
    QStereoProxyCamera* m_camera = nullptr;

    StereoOutput m_output = StereoOutput::SideBySide;
    QSize m_eyeTargetSize{16, 16};
    Qt3DRender::QLayer* m_outputLayer = nullptr;
    Qt3DRender::QNoDraw* m_outputSwitch = nullptr;
    Qt3DRender::QTexture2D* m_leftEyeColor = nullptr;
    Qt3DRender::QTexture2D* m_leftEyeDepth = nullptr;
    Qt3DRender::QTexture2D* m_rightEyeColor = nullptr;
    Qt3DRender::QTexture2D* m_rightEyeDepth = nullptr;
    Qt3DRender::QRenderTarget* m_leftEyeTarget = nullptr;
    Qt3DRender::QRenderTarget* m_rightEyeTarget = nullptr;
    StereoOutputEntity* m_outputEntity = nullptr;
    Qt3DRender::QViewport* m_firstPickViewport = nullptr;
    Qt3DRender::QViewport* m_secondPickViewport = nullptr;
    Qt3DRender::QCameraSelector* m_firstPickCamera = nullptr;
    Qt3DRender::QCameraSelector* m_secondPickCamera = nullptr;
    Qt3DRender::QNoPicking* m_firstPickOff = nullptr;
    Qt3DRender::QNoPicking* m_secondPickOff = nullptr;
};
