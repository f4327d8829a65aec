// Quad-buffered output end to end: Qt 3D renders each eye into its target, the
// cover window copies the left eye into GL_BACK_LEFT and then the right eye
// into GL_BACK_RIGHT. This machine's screen has no right back buffer, so the
// recorded calls are redirected to the one back buffer there is and what each
// copy put there is read back before the next.
#include "common/stereo_camera.h"
#include "qt3d_impl.h"
#include "stereo_presenter_window.h"
#include "stereo_surface_format.h"
#include "stereo_view_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTest>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QNoDraw>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using qt3d_testing::brightCentroidX;
using qt3d_testing::predictedParallaxPixels;
using qt3d_testing::setUpConvergingCamera;
using qt3d_testing::StereoView;

namespace {

constexpr QSize kWindowSize(640, 360);
constexpr unsigned int kBackLeft = StereoBufferPresenter::kBackLeft;
constexpr unsigned int kBackRight = StereoBufferPresenter::kBackRight;

// What the presenter asked for, and what the window's back buffer held after
// each eye's copy.
struct Recording {
    std::vector<unsigned int> drawBuffers;
    unsigned int currentBuffer = 0;
    QImage afterLeft;
    QImage afterRight;
};

QImage readBackBuffer(int width, int height) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    GLint readFramebuffer = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, context->defaultFramebufferObject());
    gl->glReadBuffer(GL_BACK);
    QImage image(width, height, QImage::Format_RGBA8888);
    gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    // GL rows run bottom to top.
    return image.mirrored();
}

StereoPresenterWindow::FunctionsDecorator recordInto(Recording& recording) {
    return [&recording](StereoGlFunctions real) {
        StereoGlFunctions recorded = real;
        recorded.drawBuffer = [&recording, real](unsigned int buffer) {
            recording.drawBuffers.push_back(buffer);
            recording.currentBuffer = buffer;
            // A window without stereo buffers has no back-right buffer.
            real.drawBuffer(buffer == kBackRight ? kBackLeft : buffer);
        };
        recorded.blitFramebuffer = [&recording, real](int sx0, int sy0, int sx1, int sy1, int dx0, int dy0,
                                                      int dx1, int dy1, unsigned int mask,
                                                      unsigned int filter) {
            real.blitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
            QImage shown = readBackBuffer(dx1 - dx0, dy1 - dy0);
            (recording.currentBuffer == kBackRight ? recording.afterRight : recording.afterLeft) =
                std::move(shown);
        };
        return recorded;
    };
}

bool showsSquare(const QImage& image) {
    return !image.isNull() && brightCentroidX(image, 0, image.width()) >= 0;
}

} // namespace

TEST(StereoBufferOutput, LeftEyeGoesToBackLeftAndRightEyeToBackRight) {
    const float disparity = 1.0f;
    const float focus = 10.0f;
    const float depth = 5.0f; // nearer than the focus plane: the eyes disagree
    all::StereoCamera camera;
    setUpConvergingCamera(camera, kWindowSize, disparity, focus);

    StereoView view(kWindowSize, StereoOutput::QuadBuffer);
    view.pushCamera(camera);
    view.addSquare(QVector3D(0, 0, depth), 0.2f * depth, Qt::white);
    view.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window));

    Recording recording;
    StereoPresenterWindow presenter(&view.window, view.renderer, recordInto(recording));
    ASSERT_TRUE(presenter.start(/*requireStereo=*/false)) << presenter.error().toStdString();

    QElapsedTimer timer;
    timer.start();
    while (!(showsSquare(recording.afterLeft) && showsSquare(recording.afterRight)) &&
           timer.elapsed() < 20000)
        QTest::qWait(20);
    ASSERT_TRUE(showsSquare(recording.afterLeft)) << "nothing of the scene reached the back-left buffer";
    ASSERT_TRUE(showsSquare(recording.afterRight)) << "nothing of the scene reached the back-right buffer";
    EXPECT_GT(presenter.framesPresented(), 0);

    // Every presentation: left, then right, then both back buffers again.
    ASSERT_GE(recording.drawBuffers.size(), 3u);
    const std::vector<unsigned int> firstFrame(recording.drawBuffers.begin(),
                                               recording.drawBuffers.begin() + 3);
    EXPECT_EQ(firstFrame, (std::vector<unsigned int>{kBackLeft, kBackRight, StereoBufferPresenter::kBack}));

    // Each eye fills the whole window.
    EXPECT_EQ(recording.afterLeft.size(), kWindowSize);
    const double predicted = predictedParallaxPixels(camera, depth, kWindowSize.width());
    const double left = brightCentroidX(recording.afterLeft, 0, kWindowSize.width());
    const double right = brightCentroidX(recording.afterRight, 0, kWindowSize.width());
    EXPECT_GT(predicted, 10.0);
    EXPECT_NEAR(left - right, predicted, 1.5) << "left centre " << left << ", right centre " << right;
}

TEST(StereoBufferOutput, CoverFollowsTheViewAndHandsPointerInputToIt) {
    StereoView view(kWindowSize, StereoOutput::QuadBuffer);
    view.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window));
    StereoPresenterWindow presenter(&view.window, view.renderer);
    ASSERT_TRUE(presenter.start(/*requireStereo=*/false)) << presenter.error().toStdString();
    EXPECT_EQ(presenter.geometry(), QRect(QPoint(0, 0), kWindowSize));

    view.window.resize(500, 300);
    QTRY_COMPARE(presenter.geometry(), QRect(0, 0, 500, 300));

    struct Counter : QObject {
        std::vector<QPointF> presses;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress)
                presses.push_back(static_cast<QMouseEvent*>(event)->position());
            return false;
        }
    } counter;
    view.window.installEventFilter(&counter);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 80), QPointF(120, 80), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&presenter, &press);
    ASSERT_EQ(counter.presses.size(), 1u);
    EXPECT_EQ(counter.presses.front(), QPointF(120, 80));
}

TEST(StereoBufferOutput, ViewerSwitchesFromComposingToTheBackBuffers) {
    all::StereoCamera camera;
    Qt3DImpl qt3d;
    qt3d.initialize(&camera);
    qt3d.window()->resize(kWindowSize);
    qt3d.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qt3d.window()));
    // This screen has no stereo buffers, so the viewer composes by itself.
    EXPECT_EQ(qt3d.stereoPresenter(), nullptr);
    EXPECT_NE(qt3d.renderer()->stereoOutput(), StereoOutput::QuadBuffer);

    Recording recording;
    ASSERT_TRUE(qt3d.showEyesInBackBuffers(/*requireStereo=*/false, recordInto(recording)));
    EXPECT_EQ(qt3d.renderer()->stereoOutput(), StereoOutput::QuadBuffer);
    EXPECT_TRUE(qt3d.renderer()->outputSwitch()->isEnabled()) << "the composed image is still drawn";
    ASSERT_NE(qt3d.stereoPresenter(), nullptr);
    EXPECT_TRUE(qt3d.showEyesInBackBuffers(false)) << "a second call keeps the presenter there is";

    // The showroom reaches both back buffers.
    const auto hasContent = [](const QImage& image) {
        return !image.isNull() && brightCentroidX(image, 0, image.width(), 40) >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasContent(recording.afterLeft) && hasContent(recording.afterRight), 20000);
}

int main(int argc, char** argv) {
    qputenv("QT3D_RENDERER", "opengl");
    // As the program does: the cover window's context must share Qt 3D's textures.
    prepareSharedOpenGLContexts();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
