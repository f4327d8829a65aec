#pragma once

#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_navlib.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QWindow>
#include <optional>

namespace all {

// Stand-in for the Qt 3D viewer until it lands: an empty Qt 3D window with a
// dark clear colour. The main window's container adopts the window and may
// delete it first, hence the guarded pointer.
class Qt3DPlaceholder {
public:
    Qt3DPlaceholder();
    ~Qt3DPlaceholder();
    Qt3DPlaceholder(const Qt3DPlaceholder&) = delete;
    Qt3DPlaceholder& operator=(const Qt3DPlaceholder&) = delete;

    QWindow* renderWindow() const { return view; }

private:
    QPointer<QWindow> view;
};

// The Qt 3D program's application object. It owns every long-lived part by
// value; the member order is the construction order, so shutdown runs in
// reverse: the 3D part (unless the close reaction already destroyed it) goes
// before the QApplication.
class Qt3DGuiApplication {
public:
    Qt3DGuiApplication(int& argc, char** argv);

    QApplication application;
    std::optional<Qt3DPlaceholder> qt3d;
    Window window;
    WindowDestructionWatcher watcher;
    OrbitalStereoCamera camera;
    SpacemouseNavlib navlib;
    // Mouse orbit state, see orbitWithMouse().
    QPoint lastMousePos;
    bool dragging = false;
    bool firstMove = false;

private:
    // Every connection of the program, made once, in one place.
    void connectParts();
};

} // namespace all
