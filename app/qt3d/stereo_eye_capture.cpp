/*
 * Turns two separate render captures, one per eye target, into a single signal carrying both
 * images. A request starts one reply per eye, and whichever completes last finds both images
 * present and emits the pair. Index 0 stands for the left target and 1 for the right.
 */
#include "stereo_eye_capture.h"

#include "stereo_forward_renderer.h"

#include <Qt3DRender/QLayer>
#include <Qt3DRender/QLayerFilter>
#include <Qt3DRender/QRenderCapture>
#include <Qt3DRender/QRenderTargetSelector>

StereoEyeCapture::StereoEyeCapture(QStereoForwardRenderer* renderer)
    : QObject(renderer)
    , m_renderer(renderer) {
    Qt3DRender::QRenderTarget* targets[2] = {renderer->leftEyeTarget(), renderer->rightEyeTarget()};
    for (std::size_t eye = 0; eye < 2; ++eye) {
        auto* selector = new Qt3DRender::QRenderTargetSelector(renderer);
        selector->setTarget(targets[eye]);
        m_captures[eye] = new Qt3DRender::QRenderCapture(selector);
        // A filter of a layer no entity has: the branch draws nothing.
        auto* nothing = new Qt3DRender::QLayerFilter(m_captures[eye]);
        nothing->addLayer(new Qt3DRender::QLayer(m_captures[eye]));
    }
}

StereoEyeCapture::~StereoEyeCapture() = default;

void StereoEyeCapture::capture() {
    if (m_replies[0] || m_replies[1])
        return;
    for (std::size_t eye = 0; eye < 2; ++eye) {
        // onReply() fills only null images, so one kept from the previous capture would be sent
        // again.
        m_images[eye] = {};
        m_replies[eye] = m_captures[eye]->requestCapture();
        connect(m_replies[eye], &Qt3DRender::QRenderCaptureReply::completed, this,
                &StereoEyeCapture::onReply);
    }
}

void StereoEyeCapture::onReply() {
    for (std::size_t eye = 0; eye < 2; ++eye)
        if (m_replies[eye] && m_replies[eye]->isComplete() && m_images[eye].isNull())
            m_images[eye] = m_replies[eye]->image();
    if (m_images[0].isNull() || m_images[1].isNull())
        return;
    // Nulling the pointers lets capture() accept the next request; deletion is deferred because
    // this slot runs from a reply's own signal.
    for (auto& reply : m_replies) {
        reply->deleteLater();
        reply = nullptr;
    }
    // Swapped, each target holds the other eye's view.
    const bool swapped = m_renderer && m_renderer->eyesSwapped();
    // With swapped eyes, image 1 holds the left view and goes out first.
    emit captured(m_images[swapped ? 1 : 0], m_images[swapped ? 0 : 1]);
}
