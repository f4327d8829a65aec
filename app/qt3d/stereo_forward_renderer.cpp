#include "stereo_forward_renderer.h"

#include "stereo_output_entity.h"
#include "stereo_output_material.h"
#include "stereo_proxy_camera.h"

#include <Qt3DRender/QCameraSelector>
#include <Qt3DRender/QClearBuffers>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QLayerFilter>
#include <Qt3DRender/QNoDraw>
#include <Qt3DRender/QNoPicking>
#include <Qt3DRender/QRenderTarget>
#include <Qt3DRender/QRenderTargetOutput>
#include <Qt3DRender/QRenderTargetSelector>
#include <Qt3DRender/QSortPolicy>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QViewport>

namespace {

Qt3DRender::QTexture2D* createEyeTexture(Qt3DRender::QAbstractTexture::TextureFormat format, QSize size,
                                         Qt3DCore::QNode* parent) {
    auto* texture = new Qt3DRender::QTexture2D(parent);
    texture->setFormat(format);
    texture->setSize(size.width(), size.height());
    texture->setGenerateMipMaps(false);
    texture->setMinificationFilter(Qt3DRender::QAbstractTexture::Linear);
    texture->setMagnificationFilter(Qt3DRender::QAbstractTexture::Linear);
    return texture;
}

Qt3DRender::QRenderTargetSelector* createTargetSelector(Qt3DRender::QRenderTarget* target,
                                                        Qt3DCore::QNode* parent) {
    auto* selector = new Qt3DRender::QRenderTargetSelector(parent);
    selector->setTarget(target);
    return selector;
}

} // namespace

QStereoForwardRenderer::QStereoForwardRenderer(Qt3DCore::QNode* parent)
    : Qt3DRender::QRenderSurfaceSelector(parent)
    , m_leftImageLayer(new Qt3DRender::QLayer(this))
    , m_rightImageLayer(new Qt3DRender::QLayer(this))
    , m_stereoImageLayer(new Qt3DRender::QLayer(this))
    , m_outputLayer(new Qt3DRender::QLayer(this)) {
    m_leftEyeTarget = createEyeTarget(m_leftEyeColor, m_leftEyeDepth);
    m_rightEyeTarget = createEyeTarget(m_rightEyeColor, m_rightEyeDepth);

    auto* viewport = new Qt3DRender::QViewport(this);
    auto* surfaceSelector = new Qt3DRender::QRenderSurfaceSelector(viewport);
    buildSceneBranch(surfaceSelector);
    buildImageBranch(surfaceSelector);
    buildOutputBranch(surfaceSelector);
    buildPickingBranch(surfaceSelector);
}

QStereoForwardRenderer::~QStereoForwardRenderer() = default;

Qt3DRender::QRenderTarget* QStereoForwardRenderer::createEyeTarget(Qt3DRender::QTexture2D*& color,
                                                                   Qt3DRender::QTexture2D*& depth) {
    auto* target = new Qt3DRender::QRenderTarget(this);
    color = createEyeTexture(Qt3DRender::QAbstractTexture::RGBA8_UNorm, m_eyeTargetSize, target);
    depth = createEyeTexture(Qt3DRender::QAbstractTexture::D24, m_eyeTargetSize, target);

    auto* colorOutput = new Qt3DRender::QRenderTargetOutput(target);
    colorOutput->setAttachmentPoint(Qt3DRender::QRenderTargetOutput::Color0);
    colorOutput->setTexture(color);
    target->addOutput(colorOutput);

    auto* depthOutput = new Qt3DRender::QRenderTargetOutput(target);
    depthOutput->setAttachmentPoint(Qt3DRender::QRenderTargetOutput::Depth);
    depthOutput->setTexture(depth);
    target->addOutput(depthOutput);
    return target;
}

void QStereoForwardRenderer::buildSceneBranch(Qt3DCore::QNode* parent) {
    // Disabled, so the scene passes below it draw.
    m_sceneSwitch = new Qt3DRender::QNoDraw(parent);
    m_sceneSwitch->setObjectName(QStringLiteral("Scene"));
    m_sceneSwitch->setEnabled(false);

    auto* filter = new Qt3DRender::QLayerFilter(m_sceneSwitch);
    filter->addLayer(m_stereoImageLayer);
    filter->setFilterMode(Qt3DRender::QLayerFilter::DiscardAnyMatchingLayers);

    // The eye passes render off screen; the mouse is matched against what the
    // window shows by the picking branch instead.
    auto* noPicking = new Qt3DRender::QNoPicking(filter);
    for (auto [target, cameraSelector] : {std::pair{m_leftEyeTarget, &m_leftCameraSelector},
                                          std::pair{m_rightEyeTarget, &m_rightCameraSelector}}) {
        auto* clear = new Qt3DRender::QClearBuffers(createTargetSelector(target, noPicking));
        clear->setBuffers(Qt3DRender::QClearBuffers::ColorDepthBuffer);
        auto* sort = new Qt3DRender::QSortPolicy(clear);
        sort->setSortTypes(QList<Qt3DRender::QSortPolicy::SortType>{Qt3DRender::QSortPolicy::BackToFront});
        *cameraSelector = new Qt3DRender::QCameraSelector(sort);
    }
}

void QStereoForwardRenderer::buildImageBranch(Qt3DCore::QNode* parent) {
    // Enabled, so nothing of the photograph is drawn until the mode asks for it.
    // No camera: the photograph quads live in clip space.
    m_stereoImageSwitch = new Qt3DRender::QNoDraw(parent);
    m_stereoImageSwitch->setObjectName(QStringLiteral("Stereo Image"));
    for (auto [target, layer] :
         {std::pair{m_leftEyeTarget, m_leftImageLayer}, std::pair{m_rightEyeTarget, m_rightImageLayer}}) {
        auto* filter = new Qt3DRender::QLayerFilter(createTargetSelector(target, m_stereoImageSwitch));
        filter->addLayer(layer);
    }
}

void QStereoForwardRenderer::buildOutputBranch(Qt3DCore::QNode* parent) {
    // Draws into the window itself: no target selector.
    m_outputSwitch = new Qt3DRender::QNoDraw(parent);
    m_outputSwitch->setObjectName(QStringLiteral("Output"));
    m_outputSwitch->setEnabled(false);
    auto* clear = new Qt3DRender::QClearBuffers(m_outputSwitch);
    clear->setBuffers(Qt3DRender::QClearBuffers::ColorDepthBuffer);
    auto* filter = new Qt3DRender::QLayerFilter(clear);
    filter->addLayer(m_outputLayer);
}

void QStereoForwardRenderer::buildPickingBranch(Qt3DCore::QNode* parent) {
    // Draws nothing (an enabled NoDraw); it tells picking where on the window
    // each eye's image is shown, so that the point under the mouse is found in
    // the eye image the mouse is over.
    auto* noDraw = new Qt3DRender::QNoDraw(parent);
    noDraw->setObjectName(QStringLiteral("Picking"));
    auto* filter = new Qt3DRender::QLayerFilter(noDraw);
    filter->addLayer(m_stereoImageLayer);
    filter->setFilterMode(Qt3DRender::QLayerFilter::DiscardAnyMatchingLayers);
    for (auto [viewport, camera, off] :
         {std::tuple{&m_firstPickViewport, &m_firstPickCamera, &m_firstPickOff},
          std::tuple{&m_secondPickViewport, &m_secondPickCamera, &m_secondPickOff}}) {
        *viewport = new Qt3DRender::QViewport(filter);
        *off = new Qt3DRender::QNoPicking(*viewport);
        *camera = new Qt3DRender::QCameraSelector(*off);
    }
    updatePicking();
}

void QStereoForwardRenderer::updatePicking() {
    // Side by side: each half of the window shows one eye's whole frame.
    const bool sideBySide = m_output == StereoOutput::SideBySide;
    m_firstPickViewport->setNormalizedRect(sideBySide ? QRectF(0, 0, 0.5, 1) : QRectF(0, 0, 1, 1));
    m_secondPickViewport->setNormalizedRect(QRectF(0.5, 0, 0.5, 1));
    m_firstPickOff->setEnabled(false);
    m_secondPickOff->setEnabled(!sideBySide);
    if (!m_camera)
        return;
    // A single image shows the right eye only in right-eye output; anaglyph and
    // quad-buffered stereo are matched with the left eye, the eye the cursor follows.
    m_firstPickCamera->setCamera(m_output == StereoOutput::RightEye ? m_camera->rightCamera
                                                                    : m_camera->leftCamera);
    m_secondPickCamera->setCamera(m_camera->rightCamera);
}

StereoOutputEntity* QStereoForwardRenderer::createOutputEntity(Qt3DCore::QEntity* sceneRoot) {
    m_outputEntity = new StereoOutputEntity(sceneRoot);
    m_outputEntity->material = new StereoOutputMaterial(m_leftEyeColor, m_rightEyeColor, m_outputEntity);
    m_outputEntity->material->setOutput(m_output);
    m_outputEntity->addComponent(m_outputEntity->material);
    m_outputEntity->addComponent(m_outputLayer);
    // The scene passes discard this layer, and no image pass accepts the
    // quad, so it only ever appears in the output branch.
    m_outputEntity->addComponent(m_stereoImageLayer);
    return m_outputEntity;
}

void QStereoForwardRenderer::setStereoOutput(StereoOutput output) {
    m_output = output;
    // With stereo buffers the presenter fills the window; the composed quad
    // would only be overwritten.
    m_outputSwitch->setEnabled(output == StereoOutput::QuadBuffer);
    if (m_outputEntity)
        m_outputEntity->material->setOutput(output);
    updatePicking();
}

void QStereoForwardRenderer::setEyeTargetSize(QSize size) {
    size = size.expandedTo(QSize(1, 1));
    if (size == m_eyeTargetSize)
        return;
    m_eyeTargetSize = size;
    for (Qt3DRender::QTexture2D* texture : {m_leftEyeColor, m_leftEyeDepth, m_rightEyeColor, m_rightEyeDepth})
        texture->setSize(size.width(), size.height());
}

void QStereoForwardRenderer::setCamera(QStereoProxyCamera* camera) {
    if (camera == m_camera)
        return;
    m_camera = camera;
    emit cameraChanged();
    if (m_camera) {
        m_leftCameraSelector->setCamera(m_camera->leftCamera);
        m_rightCameraSelector->setCamera(m_camera->rightCamera);
        updatePicking();
    }
}

void QStereoForwardRenderer::setMode(Mode mode) {
    if (mode == m_mode)
        return;
    const bool image = mode == Mode::StereoImage;
    m_sceneSwitch->setEnabled(image);
    m_stereoImageSwitch->setEnabled(!image);
    m_mode = mode;
}
