#pragma once

#include "stereo_buffer_presenter.h"

#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

class QStereoForwardRenderer;

// Quad-buffered stereo output. Qt 3D draws only into the default framebuffer's
// GL_BACK (both back buffers at once), so it cannot put the eyes into their own
// buffers. This native child window lies over the whole 3D view and, with a
// context of its own that shares Qt 3D's textures, copies each eye's target into
// GL_BACK_LEFT and GL_BACK_RIGHT and swaps, once per screen refresh.
//
// It is the only part of the viewer that needs a display with stereo buffers;
// on any other surface the frame graph composes both eyes into one image.
// Mouse and wheel events reach the 3D view underneath, as if the cover were not there.
class StereoPresenterWindow : public QWindow {
    Q_OBJECT
public:
    // Lets tests observe or redirect the GL calls of each presentation; the
    // context is current while they run.
    using FunctionsDecorator = std::function<StereoGlFunctions(StereoGlFunctions)>;

    StereoPresenterWindow(QWindow* view, QStereoForwardRenderer* renderer, FunctionsDecorator decorate = {});
    ~StereoPresenterWindow() override;

    // Creates the window on the view's surface format and its context in Qt 3D's
    // share group, and starts presenting. False, with the reason in `error()`,
    // when there is no shared context (the program must set
    // Qt::AA_ShareOpenGLContexts before its application object) or, unless
    // `requireStereo` is false, when the surface came without stereo buffers.
    bool start(bool requireStereo = true);
    QString error() const { return m_error; }

    // Presentations that copied both eyes.
    int framesPresented() const { return m_framesPresented; }

    // How often to present on a screen of `refreshRate` Hz, in milliseconds: one
    // presentation per refresh, never a busy loop (60 Hz when the screen does
    // not say).
    static int presentationIntervalMs(qreal refreshRate);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    void present();
    void followView();
    void followScreen();

    QPointer<QWindow> m_view;
    QPointer<QStereoForwardRenderer> m_renderer;
    FunctionsDecorator m_decorate;
    QOpenGLContext m_context;
    std::optional<StereoBufferPresenter> m_presenter;
    // Paces presenting to the screen's refresh. A swap returns at once when the
    // driver does not wait for the display (swap interval 0); asking for the
    // next update right after it spun the GUI thread.
    QTimer m_frameTimer;
    unsigned int m_readFramebuffer = 0;
    int m_framesPresented = 0;
    QString m_error;
};
