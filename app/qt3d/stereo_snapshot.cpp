#include "stereo_snapshot.h"

#include "qt3d_impl.h"
#include "stereo_forward_renderer.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QShowEvent>
#include <Qt3DCore/QEntity>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DLogic/QFrameAction>
#include <Qt3DRender/QLayer>
#include <Qt3DRender/QLayerFilter>
#include <Qt3DRender/QRenderCapture>
#include <Qt3DRender/QRenderTarget>
#include <Qt3DRender/QRenderTargetOutput>
#include <Qt3DRender/QRenderTargetSelector>
#include <Qt3DRender/QTexture>

namespace {

Qt3DRender::QRenderTarget* createTarget(QSize size, Qt3DCore::QNode* parent) {
    auto* target = new Qt3DRender::QRenderTarget(parent);
    for (auto [attachment, format] :
         {std::pair{Qt3DRender::QRenderTargetOutput::Color0, Qt3DRender::QAbstractTexture::RGBA8_UNorm},
          std::pair{Qt3DRender::QRenderTargetOutput::Depth, Qt3DRender::QAbstractTexture::D24}}) {
        auto* texture = new Qt3DRender::QTexture2D(target);
        texture->setFormat(format);
        texture->setSize(size.width(), size.height());
        texture->setGenerateMipMaps(false);
        auto* output = new Qt3DRender::QRenderTargetOutput(target);
        output->setAttachmentPoint(attachment);
        output->setTexture(texture);
        target->addOutput(output);
    }
    return target;
}

} // namespace

StereoSnapshot::StereoSnapshot(Qt3DImpl& qt3d, QSize size)
    : m_qt3d(qt3d)
    , m_size(size) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("Qt 3D rendered no picture within %1 seconds").arg(kTimeoutMs / 1000));
    });
}

StereoSnapshot::~StereoSnapshot() {
    delete m_frameAction.data();
}

bool StereoSnapshot::start() {
    Qt3DExtras::Qt3DWindow* window = m_qt3d.window();
    QStereoForwardRenderer* renderer = m_qt3d.renderer();
    Qt3DCore::QEntity* root = m_qt3d.root();
    if (!window || !renderer || !root) {
        m_error = QStringLiteral("the 3D view is not set up");
        return false;
    }
    // The picture is composed into a target of its own, so the surface only
    // has to carry a context: a pixel buffer needs no stereo buffers.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setStereo(false);
    m_surface.setFormat(format);
    m_surface.create();
    // Tried here, where it can fail at once with a reason: Qt 3D would only
    // log the failure at every frame and never draw (the offscreen platform
    // without an X display, for one).
    QOpenGLContext probe;
    probe.setFormat(format);
    if (!m_surface.isValid() || !probe.create() || !probe.makeCurrent(&m_surface)) {
        m_error = QStringLiteral("this platform offers no OpenGL without a window (is DISPLAY set?)");
        return false;
    }
    probe.doneCurrent();

    // Everything that follows the view's size (eye targets, the photo's crop,
    // the camera's aspect ratio) follows the picture's size; the window itself
    // is never shown.
    window->resize(m_size);
    renderer->setSurface(&m_surface);
    renderer->setExternalRenderTargetSize(m_size);

    // The renderer's own branches draw into the picture instead of the
    // window; a last pass, which draws nothing, reads the picture back.
    Qt3DRender::QRenderTarget* target = createTarget(m_size, renderer);
    const QList<Qt3DRender::QFrameGraphNode*> branches =
        renderer->findChildren<Qt3DRender::QFrameGraphNode*>(QString(), Qt::FindDirectChildrenOnly);
    auto* drawSelector = new Qt3DRender::QRenderTargetSelector(renderer);
    drawSelector->setTarget(target);
    for (Qt3DRender::QFrameGraphNode* branch : branches)
        branch->setParent(drawSelector);
    auto* readSelector = new Qt3DRender::QRenderTargetSelector(renderer);
    readSelector->setTarget(target);
    m_capture = new Qt3DRender::QRenderCapture(readSelector);
    auto* nothing = new Qt3DRender::QLayerFilter(m_capture);
    nothing->addLayer(new Qt3DRender::QLayer(m_capture));

    m_frameAction = new Qt3DLogic::QFrameAction(root);
    root->addComponent(m_frameAction);
    connect(m_frameAction, &Qt3DLogic::QFrameAction::triggered, this, &StereoSnapshot::onFrame);

    // Qt3DWindow starts its aspect engine when it is shown; the event alone
    // starts it without mapping the window.
    QShowEvent show;
    QCoreApplication::sendEvent(window, &show);
    m_timeout.start();
    return true;
}

void StereoSnapshot::capture(const std::vector<StereoOutput>& outputs) {
    if (m_done || m_framesUntilCapture >= 0)
        return;
    m_outputs = outputs;
    if (!m_outputs.empty())
        m_qt3d.setStereoOutput(m_outputs.front());
    m_framesUntilCapture = kSettleFrames;
}

void StereoSnapshot::onFrame() {
    if (m_done || m_framesUntilCapture < 0 || m_reply)
        return;
    if (m_framesUntilCapture > 0) {
        --m_framesUntilCapture;
        return;
    }
    m_reply = m_capture->requestCapture();
    connect(m_reply, &Qt3DRender::QRenderCaptureReply::completed, this, [this] {
        if (m_done)
            return;
        const QImage image = m_reply->image();
        m_reply->deleteLater();
        if (image.isNull()) {
            fail(QStringLiteral("Qt 3D returned an empty picture"));
            return;
        }
        m_images.append(image);
        if (m_images.size() < qsizetype(m_outputs.size())) {
            m_qt3d.setStereoOutput(m_outputs[std::size_t(m_images.size())]);
            m_framesUntilCapture = kSettleFrames;
            return;
        }
        m_done = true;
        m_timeout.stop();
        emit finished(m_images, {});
    });
}

void StereoSnapshot::fail(const QString& error) {
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    emit finished({}, error);
}
