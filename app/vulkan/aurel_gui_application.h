#pragma once

#include "TarnGui/gui_application.h"
#include "aurel_impl.h"
#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_navlib.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"

#include <QApplication>
#include <QPoint>
#include <optional>

class QAction;

namespace all {

// The Vulkan program's application object. Its members are constructed in
// the order they are declared and destroyed in reverse; the engine host is
// torn down before any of them, on close or else at the end of the program,
// once.
class AurelGuiApplication : public QApplication {
    Q_OBJECT

public:
    // Throws std::runtime_error when Vulkan cannot be started.
    AurelGuiApplication(int& argc, char** argv);
    ~AurelGuiApplication() override;

    bool event(QEvent* event) override;

    // The engine's platform layer; its events are processed once per turn
    // of Qt's event loop.
    TarnGui::GuiApplication engineApplication;
    // Empty once torn down.
    std::optional<AurelImpl> aurel;
    Window window;
    WindowDestructionWatcher watcher;
    OrbitalStereoCamera camera;
    SpacemouseNavlib navlib;
    // Mouse orbit state, see orbitWithMouse().
    QPoint lastMousePos;
    bool dragging = false;
    bool firstMove = false;
    QAction* loadModelAction = nullptr;
    // The stereo output's name after O, the eyes' state after E; owned by the window.
    ViewMessage* viewMessage = nullptr;

private:
    // Every connection of the program, made once, in one place.
    void connectParts();
    void tearDownEngineHost();
};

} // namespace all
