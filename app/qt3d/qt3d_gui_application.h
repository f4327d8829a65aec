#pragma once

#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_navlib.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"
#include "qt3d_impl.h"

#include <QApplication>
#include <QPoint>
#include <QString>
#include <QWindow>
#include <functional>
#include <optional>

class QAction;

namespace all {

// The Qt 3D program's application object. It owns every long-lived part by
// value; the member order is the construction order, so shutdown runs in
// reverse: the 3D part (unless the close reaction already destroyed it) goes
// before the QApplication.
class Qt3DGuiApplication {
public:
    Qt3DGuiApplication(int& argc, char** argv);

    QApplication application;
    std::optional<Qt3DImpl> qt3d;
    Window window;
    WindowDestructionWatcher watcher;
    OrbitalStereoCamera camera;
    SpacemouseNavlib navlib;
    // Mouse orbit state, see orbitWithMouse().
    QPoint lastMousePos;
    bool dragging = false;
    bool firstMove = false;
    // Asks for the model file "Load Model" opens; an empty name means cancelled.
    // Tests replace it to drive the action without a modal dialog.
    std::function<QString()> openModelDialog;
    QAction* loadModelAction = nullptr;
    // The same for the stereo photo "Open Photo" opens.
    std::function<QString()> openPhotoDialog;
    QAction* openPhotoAction = nullptr;
    // Short messages over the 3D view: the stereo output after a change, a
    // photo that did not open.
    ViewMessage* viewMessage = nullptr;

    // Opens a stereo photo (side-by-side JPEG or PNG, or MPO) and shows it; a
    // file that cannot be read keeps the current view and shows why in the
    // window. False (with the reason in `error`) when nothing was opened.
    bool openStereoPhoto(const QString& path, QString* error = nullptr);

private:
    // Every connection of the program, made once, in one place.
    void connectParts();
};

} // namespace all
