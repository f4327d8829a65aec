/*
 * Builds a Qt 3D frame graph once and afterwards steers it by setting properties on its nodes. The
 * scene and photograph branches draw into the same two off-screen eye targets, each under its own
 * QNoDraw switch so that one of them draws at a time; the output branch then composes the targets'
 * textures into the window, and the picking branch matches the mouse to that layout. Swapping the
 * eyes changes what is drawn into each target, so layers, cameras, bands and picking all have to
 * follow the same flag.
 */
#include "stereo_forward_renderer.h"

#include "stereo_output_branch.h"
#include "stereo_output_entity.h"
#include "stereo_output_material.h"
#include "stereo_picking_branch.h"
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

// Linear filtering matters when a layout squeezes a whole eye image into half the window. Mipmaps
// stay off: the content is redrawn every frame, and the Linear minification filter reads no
// smaller levels.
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
    : Qt3DRender::QRenderSurfaceSelector(parent) {
    for (Eye& eye : m_eyes)
        eye.imageLayer = new Qt3DRender::QLayer(this);
    m_stereoImageLayer = new Qt3DRender::QLayer(this);
    m_outputLayer = new Qt3DRender::QLayer(this);
    for (Eye& eye : m_eyes)
        createEyeTarget(eye);

    // Qt 3D walks the frame graph depth first in child order, so the order of these calls is the
    // drawing order: the output branch must come after the two that fill the textures it samples.
    auto* viewport = new Qt3DRender::QViewport(this);
    auto* surfaceSelector = new Qt3DRender::QRenderSurfaceSelector(viewport);
    buildSceneBranch(surfaceSelector);
    buildImageBranch(surfaceSelector);
    m_outputBranch = new StereoOutputBranch(m_outputLayer, surfaceSelector);
    m_pickingBranch = new StereoPickingBranch(m_stereoImageLayer, surfaceSelector);
    updatePicking();
}

QStereoForwardRenderer::~QStereoForwardRenderer() = default;

Qt3DRender::QNoDraw* QStereoForwardRenderer::outputSwitch() const {
    return m_outputBranch;
}

void QStereoForwardRenderer::createEyeTarget(Eye& eye) {
    eye.target = new Qt3DRender::QRenderTarget(this);
    eye.color = createEyeTexture(Qt3DRender::QAbstractTexture::RGBA8_UNorm, m_eyeTargetSize, eye.target);
    eye.depth = createEyeTexture(Qt3DRender::QAbstractTexture::D24, m_eyeTargetSize, eye.target);
    for (auto [attachment, texture] : {std::pair{Qt3DRender::QRenderTargetOutput::Color0, eye.color},
                                       std::pair{Qt3DRender::QRenderTargetOutput::Depth, eye.depth}}) {
        auto* output = new Qt3DRender::QRenderTargetOutput(eye.target);
        output->setAttachmentPoint(attachment);
        output->setTexture(texture);
        eye.target->addOutput(output);
    }
}

void QStereoForwardRenderer::buildSceneBranch(Qt3DCore::QNode* parent) {
    // Disabled, so the scene passes below it draw.
    m_sceneSwitch = new Qt3DRender::QNoDraw(parent);
    m_sceneSwitch->setObjectName(QStringLiteral("Scene"));
    m_sceneSwitch->setEnabled(false);

    // The output quad also carries this layer. Drawn here, it would sample the very texture being
    // rendered into, which OpenGL leaves undefined.
    auto* filter = new Qt3DRender::QLayerFilter(m_sceneSwitch);
    filter->addLayer(m_stereoImageLayer);
    filter->setFilterMode(Qt3DRender::QLayerFilter::DiscardAnyMatchingLayers);

    // The eye passes render off screen; the mouse is matched against what the
    // window shows by the picking branch instead.
    auto* noPicking = new Qt3DRender::QNoPicking(filter);
    for (Eye& eye : m_eyes) {
        // QNoDraw stops drawing but not clearing, so this clear still runs in photograph mode, and
        // the photograph branch, which has no clear of its own, relies on it.
        auto* clear = new Qt3DRender::QClearBuffers(createTargetSelector(eye.target, noPicking));
        clear->setBuffers(Qt3DRender::QClearBuffers::ColorDepthBuffer);
        auto* sort = new Qt3DRender::QSortPolicy(clear);
        // Farther entities are drawn first, so that transparent ones blend over what lies behind
        // them.
        sort->setSortTypes(QList<Qt3DRender::QSortPolicy::SortType>{Qt3DRender::QSortPolicy::BackToFront});
        eye.cameraSelector = new Qt3DRender::QCameraSelector(sort);
    }
}

void QStereoForwardRenderer::buildImageBranch(Qt3DCore::QNode* parent) {
    // Enabled, so nothing of the photograph is drawn until the mode asks for it.
    // No camera: the photograph quads live in clip space.
    m_stereoImageSwitch = new Qt3DRender::QNoDraw(parent);
    m_stereoImageSwitch->setObjectName(QStringLiteral("Stereo Image"));
    // A QLayerFilter accepts matching layers by default, so each pass draws just the photograph
    // half that connectEyeSources() puts into its filter.
    for (Eye& eye : m_eyes)
        eye.imageFilter = new Qt3DRender::QLayerFilter(createTargetSelector(eye.target, m_stereoImageSwitch));
    connectEyeSources();
}

void QStereoForwardRenderer::connectEyeSources() {
    // Which eye's camera and photograph half each target receives.
    for (std::size_t target = 0; target < m_eyes.size(); ++target) {
        // With two eyes, 1 - target turns 0 into 1 and 1 into 0: swapped, the left target (0)
        // takes the layer and camera of the right eye (1).
        const std::size_t source = m_eyesSwapped ? 1 - target : target;
        Qt3DRender::QLayerFilter* filter = m_eyes[target].imageFilter;
        // The old layer has to go first, or after a swap the filter would accept both halves.
        // layers() returns a copy of the list, so removing inside the loop does not disturb it.
        for (Qt3DRender::QLayer* layer : filter->layers())
            filter->removeLayer(layer);
        filter->addLayer(m_eyes[source].imageLayer);
        if (m_camera)
            m_eyes[target].cameraSelector->setCamera(source == kLeft ? m_camera->leftCamera
                                                                     : m_camera->rightCamera);
    }
}

// Passes on the stored values, so a setter must have updated its member before calling this.
void QStereoForwardRenderer::updatePicking() {
    m_pickingBranch->update(m_output, m_camera, m_eyesSwapped);
}

void QStereoForwardRenderer::setEyesSwapped(bool swapped) {
    if (swapped == m_eyesSwapped)
        return;
    m_eyesSwapped = swapped;
    connectEyeSources();
    applyFloatingWindowBands();
    updatePicking();
}

void QStereoForwardRenderer::setFloatingWindowBands(float leftEyeLeftEdge, float rightEyeRightEdge) {
    m_leftEyeBand = leftEyeLeftEdge;
    m_rightEyeBand = rightEyeRightEdge;
    applyFloatingWindowBands();
}

void QStereoForwardRenderer::applyFloatingWindowBands() {
    if (!m_outputEntity)
        return;
    // The bands belong to the eyes: swapped, each target holds the other eye.
    const QVector2D left(m_leftEyeBand, 0.0f), right(0.0f, m_rightEyeBand);
    // Say the left eye's band is 0.1 and the right eye's 0.05. Swapped, the left target holds the
    // right eye and gets (0, 0.05), and the right target gets (0.1, 0).
    m_outputEntity->material->setTargetBands(m_eyesSwapped ? right : left, m_eyesSwapped ? left : right);
}

// The values are stored as well as passed on, so that they can be set before the output entity
// exists; createOutputEntity() hands them to the new material.
void QStereoForwardRenderer::setWindowRows(int screenRowOfTop, int windowHeight, int screenColumnOfLeft) {
    m_screenRowOfTop = screenRowOfTop;
    m_windowHeight = windowHeight;
    m_screenColumnOfLeft = screenColumnOfLeft;
    if (m_outputEntity)
        m_outputEntity->material->setWindowRows(screenRowOfTop, windowHeight, screenColumnOfLeft);
}

StereoOutputEntity* QStereoForwardRenderer::createOutputEntity(Qt3DCore::QEntity* sceneRoot) {
    m_outputEntity = new StereoOutputEntity(sceneRoot);
    // The material is given these two texture objects once; setEyeTargetSize() resizes them in
    // place, so it needs no new ones.
    m_outputEntity->material =
        new StereoOutputMaterial(m_eyes[kLeft].color, m_eyes[kRight].color, m_outputEntity);
    m_outputEntity->material->setOutput(m_output);
    m_outputEntity->material->setWindowRows(m_screenRowOfTop, m_windowHeight, m_screenColumnOfLeft);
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
    m_outputBranch->setComposing(output != StereoOutput::QuadBuffer);
    if (m_outputEntity)
        m_outputEntity->material->setOutput(output);
    updatePicking();
}

void QStereoForwardRenderer::setEyeTargetSize(QSize size) {
    // A window without height, say 800 x 0, gives 800 x 1, so the textures never get an empty
    // size. Clamping before the comparison also lets a repeated empty size return early.
    size = size.expandedTo(QSize(1, 1));
    if (size == m_eyeTargetSize)
        return;
    m_eyeTargetSize = size;
    for (const Eye& eye : m_eyes)
        for (Qt3DRender::QTexture2D* texture : {eye.color, eye.depth})
            texture->setSize(size.width(), size.height());
}

void QStereoForwardRenderer::setCamera(QStereoProxyCamera* camera) {
    if (camera == m_camera)
        return;
    m_camera = camera;
    emit cameraChanged();
    if (m_camera) {
        connectEyeSources();
        updatePicking();
    }
}

void QStereoForwardRenderer::setMode(Mode mode) {
    if (mode == m_mode)
        return;
    // An enabled QNoDraw silences its branch, so the flags look inverted: for StereoImage the
    // scene switch goes on and the photograph switch off.
    const bool image = mode == Mode::StereoImage;
    m_sceneSwitch->setEnabled(image);
    m_stereoImageSwitch->setEnabled(!image);
    m_mode = mode;
    emit modeChanged(mode);
}
