#include "common/window_destruction_watcher.h"

#include "common/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

WindowDestructionWatcher::WindowDestructionWatcher(all::Window* window)
    : window(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool WindowDestructionWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (watched == window->renderWindow)
            emit OnMouseEvent(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Wheel:
        if (watched == window->renderWindow)
            emit OnScroll(static_cast<QWheelEvent*>(event));
        break;
    case QEvent::Close:
        if (watched == window) {
            // Shutdown starts once; whatever arrives after it is no longer ours to report.
            QCoreApplication::instance()->removeEventFilter(this);
            emit OnClose();
        }
        break;
    case QEvent::KeyPress:
        // One key press passes this filter several times: first at the window
        // the window system delivered it to (the main window's, the 3D view's
        // or a dialog's), then at the focused widget and at each parent it is
        // propagated to. Only the window delivery counts, so that every key
        // acts once wherever the focus is. While a modal dialog is open (a
        // file name being typed into "Load Model"), its keys are its own.
        if (watched->isWindowType() && !QApplication::activeModalWidget())
            handleKeyPress(*static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowDestructionWatcher::handleKeyPress(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Return && (event.modifiers() & Qt::AltModifier))
        window->setWindowState(Qt::WindowFullScreen);
    if (event.key() == Qt::Key_Escape && window->isFullScreen())
        window->setWindowState(Qt::WindowNoState);
    if (event.key() == Qt::Key_Space) {
        const bool wasVisible = window->cursorVisible;
        window->cursorVisible = !wasVisible;
        window->setCursor(wasVisible ? Qt::BlankCursor : Qt::ArrowCursor);
    }
    // Plain letters only: with Ctrl, Alt or Meta they stay free for menus and
    // the window system.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    if (event.key() == Qt::Key_O)
        emit OnCycleStereoOutput();
    if (event.key() == Qt::Key_E)
        emit OnSwapEyes();
    // Shift and the other modifiers alone are no keys of the viewer's; a
    // held key toggles once.
    if ((event.key() < Qt::Key_Shift || event.key() > Qt::Key_ScrollLock) && !event.isAutoRepeat())
        emit OnViewerKey(event.key());
}
