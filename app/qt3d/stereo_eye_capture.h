#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <array>

namespace Qt3DRender {
class QRenderCapture;
class QRenderCaptureReply;
} // namespace Qt3DRender

class QStereoForwardRenderer;

// Reads both eyes' targets of the frame graph back, for a stereo photo of
// what the window shows: a branch per eye after the others selects the eye's
// target and captures it, drawing nothing. The images come as rendered, the
// left eye first, whatever the eye swap shows where.
class StereoEyeCapture : public QObject {
    Q_OBJECT
public:
    // Adds its branches to `renderer`'s frame graph, which owns them.
    explicit StereoEyeCapture(QStereoForwardRenderer* renderer);
    ~StereoEyeCapture() override;

    // Captures both eyes of the next frame; `captured` follows. A request
    // while one is under way is dropped.
    void capture();

signals:
    void captured(const QImage& left, const QImage& right);

private:
    void onReply();

    QPointer<QStereoForwardRenderer> m_renderer;
    std::array<Qt3DRender::QRenderCapture*, 2> m_captures{};
    std::array<QPointer<Qt3DRender::QRenderCaptureReply>, 2> m_replies;
    std::array<QImage, 2> m_images;
};
