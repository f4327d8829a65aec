#include "stereo_presenter_window.h"

#include "stereo_forward_renderer.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <Qt3DRender/QTexture>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The GL name of an eye's colour texture in Qt 3D's share group; 0 until Qt 3D
// has made the texture (and again for a moment after each resize).
unsigned int glTextureName(const Qt3DRender::QAbstractTexture* texture) {
    if (!texture || texture->handleType() != Qt3DRender::QAbstractTexture::OpenGLTextureId)
        return 0;
    return texture->handle().toUInt();
}

bool isPointerInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

StereoPresenterWindow::StereoPresenterWindow(QWindow* view, QStereoForwardRenderer* renderer,
                                             FunctionsDecorator decorate)
    : QWindow(view)
    , m_view(view)
    , m_renderer(renderer)
    , m_decorate(std::move(decorate)) {
    setSurfaceType(QSurface::OpenGLSurface);
    // Input is the view's: the pointer passes through where the window system
    // allows it, and what still arrives here is handed on (see event()).
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &StereoPresenterWindow::present);
}

int StereoPresenterWindow::presentationIntervalMs(qreal refreshRate) {
    constexpr qreal kFallbackRate = 60.0;
    const qreal rate = std::isfinite(refreshRate) && refreshRate >= 1.0 ? refreshRate : kFallbackRate;
    return std::max(1, int(std::lround(1000.0 / rate)));
}

StereoPresenterWindow::~StereoPresenterWindow() {
    if (m_readFramebuffer && handle() && m_context.makeCurrent(this)) {
        m_context.extraFunctions()->glDeleteFramebuffers(1, &m_readFramebuffer);
        m_context.doneCurrent();
    }
}

bool StereoPresenterWindow::start(bool requireStereo) {
    QOpenGLContext* share = QOpenGLContext::globalShareContext();
    if (!share) {
        m_error = QStringLiteral(
            "no OpenGL context shares Qt 3D's textures (Qt::AA_ShareOpenGLContexts is not set)");
        return false;
    }
    if (!m_view || !m_renderer) {
        m_error = QStringLiteral("the 3D view is gone");
        return false;
    }
    // The view's surface as it was really made, stereo buffers included.
    setFormat(m_view->format());
    create();
    if (requireStereo && !format().stereo()) {
        m_error = QStringLiteral("the window system gave the cover window no stereo buffers");
        return false;
    }
    m_context.setShareContext(share);
    m_context.setFormat(format());
    if (!m_context.create() || !m_context.shareContext()) {
        m_error = QStringLiteral("could not create an OpenGL context sharing Qt 3D's textures");
        return false;
    }
    if (!m_context.makeCurrent(this)) {
        m_error = QStringLiteral("could not make the presenting context current");
        return false;
    }
    using DrawBuffer = void(QOPENGLF_APIENTRYP)(GLenum);
    const auto drawBuffer = reinterpret_cast<DrawBuffer>(m_context.getProcAddress("glDrawBuffer"));
    QOpenGLExtraFunctions* gl = m_context.extraFunctions();
    if (!drawBuffer || m_context.format().majorVersion() < 3) {
        m_context.doneCurrent();
        m_error =
            QStringLiteral("the OpenGL context cannot copy between framebuffers (OpenGL 3.0 is needed)");
        return false;
    }
    gl->glGenFramebuffers(1, &m_readFramebuffer);
    m_context.doneCurrent();

    StereoGlFunctions functions;
    functions.bindFramebuffer = [gl](GLenum target, GLuint framebuffer) {
        gl->glBindFramebuffer(target, framebuffer);
    };
    functions.framebufferTexture2D = [gl](GLenum target, GLenum attachment, GLenum textureTarget,
                                          GLuint texture, GLint level) {
        gl->glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
    };
    functions.drawBuffer = [drawBuffer](GLenum buffer) { drawBuffer(buffer); };
    functions.blitFramebuffer = [gl](GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0,
                                     GLint dx1, GLint dy1, GLbitfield mask, GLenum filter) {
        gl->glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    };
    functions.textureSize = [gl](GLuint texture) {
        // Qt 3D deletes and remakes its textures on its own thread: the name
        // may already be gone.
        if (!gl->glIsTexture(texture))
            return QSize();
        GLint width = 0;
        GLint height = 0;
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        return QSize(width, height);
    };
    m_presenter.emplace(m_decorate ? m_decorate(std::move(functions)) : std::move(functions));

    connect(m_view, &QWindow::widthChanged, this, &StereoPresenterWindow::followView);
    connect(m_view, &QWindow::heightChanged, this, &StereoPresenterWindow::followView);
    connect(this, &QWindow::screenChanged, this, &StereoPresenterWindow::followScreen);
    followView();
    followScreen();
    show();
    return true;
}

void StereoPresenterWindow::followScreen() {
    QScreen* display = screen();
    m_frameTimer.setInterval(presentationIntervalMs(display ? display->refreshRate() : 0.0));
}

void StereoPresenterWindow::followView() {
    if (m_view)
        setGeometry(0, 0, m_view->width(), m_view->height());
}

void StereoPresenterWindow::exposeEvent(QExposeEvent*) {
    // Nothing to show while hidden or minimised.
    if (isExposed() && m_presenter)
        m_frameTimer.start();
    else
        m_frameTimer.stop();
}

bool StereoPresenterWindow::event(QEvent* event) {
    if (isPointerInput(event->type()) && m_view) {
        // Both windows share their origin, so positions need no mapping.
        const std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(m_view, copy.get());
        event->setAccepted(copy->isAccepted());
        return true;
    }
    return QWindow::event(event);
}

void StereoPresenterWindow::present() {
    if (!m_presenter || !isExposed() || !m_renderer || !m_context.makeCurrent(this))
        return;
    // Names read now, at each copy: Qt 3D gives its textures new names when it remakes them.
    const unsigned int left = glTextureName(m_renderer->leftEyeTexture());
    const unsigned int right = glTextureName(m_renderer->rightEyeTexture());
    // The eye targets follow the view's size in device pixels, as this window does.
    const QSize size = this->size() * devicePixelRatio();
    if (m_presenter->present(m_readFramebuffer, m_context.defaultFramebufferObject(), left, right, size)) {
        ++m_framesPresented;
    } else {
        // Qt 3D has not made (or is remaking) the eye targets: black, not old contents.
        QOpenGLExtraFunctions* gl = m_context.extraFunctions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_context.defaultFramebufferObject());
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    m_context.swapBuffers(this);
}
