#pragma once

#include "common/stereo_output.h"

#include <QImage>
#include <QObject>
#include <QOffscreenSurface>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <vector>

namespace Qt3DLogic {
class QFrameAction;
}
namespace Qt3DRender {
class QRenderCapture;
class QRenderCaptureReply;
class QRenderTargetSelector;
} // namespace Qt3DRender

class Qt3DImpl;

// Renders the composed stereo output of an initialised Qt3DImpl into an
// offscreen target of a given size, without showing its window, and hands back
// one frame of it. Used for --output; the window stays hidden throughout.
class StereoSnapshot : public QObject {
    Q_OBJECT
public:
    // Frames rendered after capture() before the picture is taken: textures
    // that load in the background (materials, photo) have landed by then.
    static constexpr int kSettleFrames = 8;
    static constexpr int kTimeoutMs = 120000;

    StereoSnapshot(Qt3DImpl& qt3d, QSize size);
    ~StereoSnapshot() override;

    // Redirects the frame graph to the offscreen target and starts Qt 3D
    // rendering. False, with the reason in error(), when this platform gives
    // no OpenGL surface without a window.
    bool start();
    QString error() const { return m_error; }

    // Takes the picture a few frames from now; `finished` follows. With
    // `outputs`, one picture in each of them in turn (the two eyes of a
    // stereo file: LeftEye, RightEye), each a few frames after the switch.
    void capture(const std::vector<StereoOutput>& outputs = {});

signals:
    // One picture, or one per output asked for; none, with the reason, when
    // a picture did not come.
    void finished(const QList<QImage>& images, const QString& error);

private:
    void onFrame();
    void fail(const QString& error);

    Qt3DImpl& m_qt3d;
    QSize m_size;
    QOffscreenSurface m_surface;
    QPointer<Qt3DLogic::QFrameAction> m_frameAction;
    Qt3DRender::QRenderCapture* m_capture = nullptr;
    QPointer<Qt3DRender::QRenderCaptureReply> m_reply;
    int m_framesUntilCapture = -1;
    std::vector<StereoOutput> m_outputs;
    QList<QImage> m_images;
    bool m_done = false;
    QTimer m_timeout;
    QString m_error;
};
