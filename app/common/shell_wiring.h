#pragma once

#include "common/comfort_budget.h"
#include "common/measurement.h"
#include "common/stereo_output.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <glm/vec3.hpp>
#include <optional>

class QMouseEvent;
class WindowDestructionWatcher;

namespace all {

class OrbitalStereoCamera;
class ViewMessage;
class Window;

// What the 3D part of a program does for the shell's controls. Each returns
// nothing once the 3D part has gone (the program is closing); any may be left
// empty.
struct ViewControls {
    // The O key: steps to the next stereo output and returns it.
    std::function<std::optional<StereoOutput>()> cycleStereoOutput;
    // The E key: swaps the eyes and returns whether they are swapped now.
    std::function<std::optional<bool>()> swapEyes;
    // The nearest surface point under the mouse pointer, as the 3D cursor
    // found it; nothing over empty space or while the cursor is hidden.
    std::function<std::optional<glm::vec3>()> surfaceUnderPointer;
    // The nearest surface point under the middle of the view.
    std::function<std::optional<glm::vec3>()> surfaceAtViewCentre;
    // The box of the model on show, in world coordinates.
    std::function<std::optional<SceneBox>()> sceneBox;
    // Draws the measured line at its depth in both eyes, or (nothing) removes it.
    std::function<void(const std::optional<MeasuredSegment>&)> showMeasurement;
    // The W key: switches the floating window and returns whether it is on now.
    std::function<std::optional<bool>()> toggleFloatingWindow;
    // The S key: saves both eyes as a stereo photo in the user's pictures
    // folder. The program says where once the picture is written, which may
    // be a frame later.
    std::function<void()> saveStereoPhoto;
};

// The connections both programs share between the main window, its panel,
// the event watcher and the orbit camera: wheel zoom, drag orbit, the view's
// size, the panel's focus and disparity, and the viewer's keys. Made once, by
// the application object, after its parts exist; the parts must outlive it.
//
// It also keeps two controls of the depth: the focus plane that follows the
// surface under the cursor (key F), and the comfort budget that holds the
// eye disparity below what the visible scene tolerates (key C). The panel
// always shows the camera's own values. And it measures: after M, two clicks
// on surfaces under the cursor give a line and its length, a third click
// starts again, Escape clears.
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

    // Once per rendered frame, `seconds` after the one before: the focus plane
    // moves on towards the surface it follows.
    void advanceFrame(float seconds);

    // A model the user opened is framed: focus following and the comfort
    // budget start on, unless the user has switched them since the start.
    // The bundled scenes keep their start values.
    void userModelShown();

    void setFocusFollowsSurface(bool follows);
    bool focusFollowsSurface() const noexcept { return m_focusFollows; }
    void setComfortBudgetEnabled(bool enabled);
    bool comfortBudgetEnabled() const noexcept { return m_budgetEnabled; }
    // Whether the budget holds the camera's disparity below the user's.
    bool disparityLimited() const noexcept { return m_disparityLimited; }
    // The disparity the user asked for, by the panel or by a framing.
    float requestedDisparity() const noexcept { return m_requestedDisparity; }

    bool measuring() const noexcept { return m_measuring; }
    const Measurement& measurement() const noexcept { return m_measurement; }

    ComfortBudget budget;
    // A press and release this close together (in pixels, each way) are a
    // click; farther apart they were an orbit drag.
    static constexpr int kClickSlop = 3;

private:
    void followViewSize();
    // The camera changed: a disparity someone else set becomes the one asked
    // for, the budget is applied, and the panel shows the outcome.
    void onCameraChanged();
    void applyBudget();
    void showCameraValues();
    void onViewerKey(int key);
    bool pointerOverView() const;
    void onViewMouse(QMouseEvent* event);
    void setMeasuring(bool measuring);
    void measureAtPointer();
    void showMeasurement();

    Window& m_window;
    OrbitalStereoCamera& m_camera;
    OrbitDrag m_drag;
    ViewControls m_controls;
    ViewMessage* m_messages = nullptr;

    bool m_focusFollows = false;
    bool m_budgetEnabled = false;
    bool m_userChoseFocus = false;
    bool m_userChoseBudget = false;
    bool m_disparityLimited = false;
    float m_requestedDisparity = 0.0f;
    // What the budget last left in the camera; anything else came from elsewhere.
    float m_appliedDisparity = 0.0f;
    // Set while the wiring itself updates the camera.
    bool m_updatingCamera = false;

    bool m_measuring = false;
    Measurement m_measurement;
    std::optional<QPoint> m_pressPosition;
    // The measured distance stays on show, apart from the short messages.
    ViewMessage* m_measureLabel = nullptr;
};

} // namespace all
