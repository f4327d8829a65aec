#pragma once

#include <QObject>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace all {
class Window;
}

// Application-wide event filter that turns the few events the viewer reacts
// to into signals: mouse and wheel input of the 3D view window, the closing
// of the main window, and the shortcuts Alt+Return (full screen), Escape
// (leave full screen), Space (hide or show the cursor), O (next stereo output)
// and E (swap the eyes). It never consumes
// an event. The 3D view is a separate QWindow inside the main window, so its
// events are told apart by their receiver.
class WindowDestructionWatcher : public QObject {
    Q_OBJECT

public:
    explicit WindowDestructionWatcher(all::Window* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

    all::Window* window = nullptr; // not owned

signals:
    void OnClose();
    // The events are valid only during the emission.
    void OnMouseEvent(QMouseEvent* event);
    void OnScroll(QWheelEvent* event);
    // The O key: show the next stereo output.
    void OnCycleStereoOutput();
    // The E key: swap the left and right eye.
    void OnSwapEyes();
    // The W key: switch the floating window on or off.
    void OnToggleFloatingWindow();
    // The S key: save both eyes as a stereo photo.
    void OnSaveStereoPhoto();

private:
    void handleKeyPress(const QKeyEvent& event);
};
