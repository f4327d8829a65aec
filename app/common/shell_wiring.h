#pragma once

#include "common/stereo_output.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class WindowDestructionWatcher;

namespace all {

class OrbitalStereoCamera;
class ViewMessage;
class Window;

// What the 3D part of a program does for the shell's controls. Each returns
// nothing once the 3D part has gone (the program is closing).
struct ViewControls {
    // The O key: steps to the next stereo output and returns it.
    std::function<std::optional<StereoOutput>()> cycleStereoOutput;
    // The E key: swaps the eyes and returns whether they are swapped now.
    std::function<std::optional<bool>()> swapEyes;
};

// The connections both programs share between the main window, its panel,
// the event watcher and the orbit camera: wheel zoom, drag orbit, the view's
// size, the panel's focus and disparity, and the viewer's keys. Made once, by
// the application object, after its parts exist; the parts must outlive it.
class ShellWiring : public QObject {
    Q_OBJECT

public:
    // The orbit's drag state belongs to the application object and is handed
    // in with it, so that the program keeps one place for it.
    struct OrbitDrag {
        QPoint& lastMousePos;
        bool& dragging;
        bool& firstMove;
    };

    ShellWiring(Window& window, OrbitalStereoCamera& camera, OrbitDrag drag);

    // Connects the watcher's events and the panel to the camera, and the
    // viewer's keys to `controls`, whose messages go to `messages`.
    void connectParts(WindowDestructionWatcher& watcher, ViewControls controls, ViewMessage* messages);

private:
    void followViewSize();

    Window& m_window;
    OrbitalStereoCamera& m_camera;
    OrbitDrag m_drag;
    ViewControls m_controls;
    ViewMessage* m_messages = nullptr;
};

} // namespace all
