#pragma once

#include "common/stereo_output.h"

#include <QSize>
#include <QVector2D>
#include <Qt3DRender/QRenderSurfaceSelector>
#include <array>

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DRender {
class QCameraSelector;
class QLayer;
class QLayerFilter;
class QNoDraw;
class QRenderTarget;
class QTexture2D;
} // namespace Qt3DRender

class QStereoProxyCamera;
class StereoOutputBranch;
class StereoOutputEntity;
class StereoPickingBranch;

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

    Qt3DRender::QLayer* leftImageLayer() const { return m_eyes[kLeft].imageLayer; }
    Qt3DRender::QLayer* rightImageLayer() const { return m_eyes[kRight].imageLayer; }
    Qt3DRender::QLayer* stereoImageLayer() const { return m_stereoImageLayer; }

    // Creates, under the scene root, the quad that shows the composed output.
    // Call once; until then the window shows only the clear colour.
    StereoOutputEntity* createOutputEntity(Qt3DCore::QEntity* sceneRoot);

    void setStereoOutput(StereoOutput output);
    StereoOutput stereoOutput() const { return m_output; }

    // Swapped, the left eye's target shows what the right eye sees (scene and
    // photograph) and the other way round, in every output.
    void setEyesSwapped(bool swapped);
    bool eyesSwapped() const { return m_eyesSwapped; }

    // Where the window's rows lie on the screen (device pixels), for the
    // row-interleaved output.
    void setWindowRows(int screenRowOfTop, int windowHeight, int screenColumnOfLeft);
    // The floating window: the shares of an eye image's width shown black at
    // the left eye's left edge and at the right eye's right edge, in every
    // composed output (quad-buffered stereo shows none).
    void setFloatingWindowBands(float leftEyeLeftEdge, float rightEyeRightEdge);
    QVector2D floatingWindowBands() const { return {m_leftEyeBand, m_rightEyeBand}; }

    // The size of each eye's target in device pixels: the window's.
    void setEyeTargetSize(QSize size);
    QSize eyeTargetSize() const { return m_eyeTargetSize; }

    Qt3DRender::QTexture2D* leftEyeTexture() const { return m_eyes[kLeft].color; }
    Qt3DRender::QTexture2D* rightEyeTexture() const { return m_eyes[kRight].color; }

    // Frame-graph nodes, for whoever inspects or drives the graph.
    Qt3DRender::QCameraSelector* leftCameraSelector() const { return m_eyes[kLeft].cameraSelector; }
    Qt3DRender::QCameraSelector* rightCameraSelector() const { return m_eyes[kRight].cameraSelector; }
    Qt3DRender::QNoDraw* sceneSwitch() const { return m_sceneSwitch; }
    Qt3DRender::QNoDraw* stereoImageSwitch() const { return m_stereoImageSwitch; }
    Qt3DRender::QNoDraw* outputSwitch() const;
    Qt3DRender::QRenderTarget* leftEyeTarget() const { return m_eyes[kLeft].target; }
    Qt3DRender::QRenderTarget* rightEyeTarget() const { return m_eyes[kRight].target; }
    Qt3DRender::QLayer* outputLayer() const { return m_outputLayer; }

signals:
    void cameraChanged();
    void modeChanged(QStereoForwardRenderer::Mode mode);

private:
    // What each eye has of its own: its target (colour and depth), the camera
    // selector of its scene pass and the layer of its photograph half.
    struct Eye {
        Qt3DRender::QTexture2D* color = nullptr;
        Qt3DRender::QTexture2D* depth = nullptr;
        Qt3DRender::QRenderTarget* target = nullptr;
        Qt3DRender::QCameraSelector* cameraSelector = nullptr;
        Qt3DRender::QLayer* imageLayer = nullptr;
        // The filter of this eye's photograph pass.
        Qt3DRender::QLayerFilter* imageFilter = nullptr;
    };
    static constexpr std::size_t kLeft = 0;
    static constexpr std::size_t kRight = 1;

    void createEyeTarget(Eye& eye);
    void buildSceneBranch(Qt3DCore::QNode* parent);
    void buildImageBranch(Qt3DCore::QNode* parent);
    void updatePicking();
    void connectEyeSources();

    Mode m_mode = Mode::Scene;
    std::array<Eye, 2> m_eyes;
    Qt3DRender::QLayer* m_stereoImageLayer = nullptr;
    Qt3DRender::QNoDraw* m_sceneSwitch = nullptr;
    Qt3DRender::QNoDraw* m_stereoImageSwitch = nullptr;
    QStereoProxyCamera* m_camera = nullptr;

    StereoOutput m_output = StereoOutput::SideBySide;
    bool m_eyesSwapped = false;
    int m_screenRowOfTop = 0;
    int m_windowHeight = 1;
    int m_screenColumnOfLeft = 0;
    float m_leftEyeBand = 0.0f;
    float m_rightEyeBand = 0.0f;
    void applyFloatingWindowBands();
    QSize m_eyeTargetSize{16, 16};
    Qt3DRender::QLayer* m_outputLayer = nullptr;
    StereoOutputBranch* m_outputBranch = nullptr;
    StereoPickingBranch* m_pickingBranch = nullptr;
    StereoOutputEntity* m_outputEntity = nullptr;
};
