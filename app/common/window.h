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

    QWindow* renderWindow = nullptr; // not owned: the 3D part owns it
    CameraControl* cameraControl = nullptr;
    bool cursorVisible = true;
};

} // namespace all
