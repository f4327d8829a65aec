#pragma once

#include <QMainWindow>

class QWindow;

namespace all {

class CameraControl;

// The main window: the 3D view in the centre, the "Camera" dock on the right.
// Keyboard and mouse handling for it lives in WindowDestructionWatcher.
class Window : public QMainWindow {
    Q_OBJECT

public:
    explicit Window(QWindow* renderWindow);

    // A short note at the bottom of the window (a file that did not open),
    // gone after kMessageMs; the program goes on meanwhile.
    void showMessage(const QString& text);
    static constexpr int kMessageMs = 8000;

    QWindow* renderWindow = nullptr; // not owned: the 3D part owns it
    CameraControl* cameraControl = nullptr;
    bool cursorVisible = true;
};

} // namespace all
