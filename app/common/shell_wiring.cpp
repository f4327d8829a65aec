/*
 * Turns input events, panel edits and camera signals into changes of one shared orbit camera, and
 * writes the result back to the panel. connectParts must run before the other methods, since it
 * stores the callbacks and message labels they use. From then on a view or projection change goes
 * through onCameraChanged, which settles the wanted eye disparity, applies the budget and
 * refreshes the panel. The focus moves separately, a step per advanceFrame call. Measuring shares
 * the mouse events with orbiting and tells a click from a drag by how far the pointer moved.
 */
#include "common/shell_wiring.h"

#include "common/camera_control.h"
#include "common/focus_easing.h"
#include "common/orbital_stereo_camera.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

namespace all {

ShellWiring::ShellWiring(Window& window, OrbitalStereoCamera& camera, OrbitDrag drag)
    : m_window(window)
    , m_camera(camera)
    , m_drag(drag)
    , m_requestedDisparity(camera.eyeDisparity)
    , m_appliedDisparity(camera.eyeDisparity) {}

// `messages` is used without a null check by the key, panel and measuring handlers, so it must be
// a real object that outlives this one. Callbacks in `controls` may be empty and are tested before
// each call.
void ShellWiring::connectParts(WindowDestructionWatcher& watcher, ViewControls controls,
                               ViewMessage* messages) {
    m_controls = std::move(controls);
    m_messages = messages;
    CameraControl* panel = m_window.cameraControl;
    QWindow* view = m_window.renderWindow;

    connect(&watcher, &WindowDestructionWatcher::OnScroll, this,
            [this](QWheelEvent* event) { zoomWithWheel(m_camera, *event); });
    connect(&watcher, &WindowDestructionWatcher::OnMouseEvent, this, &ShellWiring::onViewMouse);

    // O shows the next stereo output, E swaps the eyes; the view says which.
    connect(&watcher, &WindowDestructionWatcher::OnCycleStereoOutput, this, [this] {
        if (!m_controls.cycleStereoOutput)
            return;
        if (const std::optional<StereoOutput> output = m_controls.cycleStereoOutput())
            m_messages->showMessage(stereoOutputTitle(*output));
    });
    connect(&watcher, &WindowDestructionWatcher::OnSwapEyes, this, [this] {
        if (!m_controls.swapEyes)
            return;
        if (const std::optional<bool> swapped = m_controls.swapEyes())
            m_messages->showMessage(eyesSwappedTitle(*swapped));
    });
    connect(&watcher, &WindowDestructionWatcher::OnViewerKey, this, &ShellWiring::onViewerKey);

    connect(view, &QWindow::widthChanged, this, &ShellWiring::followViewSize);
    connect(view, &QWindow::heightChanged, this, &ShellWiring::followViewSize);

    connect(panel, &CameraControl::OnFocusPlaneChanged, this, [this](float value) {
        // The user takes the focus into their own hands.
        if (m_focusFollows)
            setFocusFollowsSurface(false);
        m_camera.focusPlane = value;
        m_camera.updateViewMatrices();
    });
    connect(panel, &CameraControl::OnEyeDisparityChanged, this, [this](float value) {
        // Recorded here because onCameraChanged can't always notice it. With 0.10 asked for and
        // 0.06 applied by the budget, a panel edit to exactly 0.06 equals the applied value, and
        // the old 0.10 would stay the request.
        m_requestedDisparity = value;
        m_camera.eyeDisparity = value;
        m_camera.updateViewMatrices();
    });

    connect(panel, &CameraControl::OnShowModelSize, this, [this] {
        const std::optional<SceneBox> box = m_controls.sceneBox ? m_controls.sceneBox() : std::nullopt;
        m_messages->showMessage(box ? modelSizeText(*box)
                                    : QStringLiteral("No model size: nothing is measured"),
                                ViewMessage::kErrorMs);
    });
    m_measureLabel = new ViewMessage(m_window.centralWidget());
    m_measureLabel->setObjectName(QStringLiteral("measureMessage"));
    m_measureLabel->setOffset(QPoint(16, -16));

    connect(&m_camera, &StereoCamera::OnViewChanged, this, &ShellWiring::onCameraChanged);
    connect(&m_camera, &StereoCamera::OnProjectionChanged, this, &ShellWiring::onCameraChanged);
    // No camera signal has arrived yet, so the panel gets its first values here.
    showCameraValues();
}

void ShellWiring::followViewSize() {
    const QWindow* view = m_window.renderWindow;
    // A view folded to no height (a minimised window, a dock dragged over
    // it) has no aspect ratio; the camera keeps the last one.
    if (view->height() <= 0)
        return;
    // Both sides are converted before dividing: 1920 by 1080 gives about 1.78, where integer
    // division would give 1.
    m_camera.aspectRatio = static_cast<float>(view->width()) / static_cast<float>(view->height());
    m_camera.updateProjectionMatrix();
}

void ShellWiring::onCameraChanged() {
    if (m_updatingCamera)
        return;
    // The exact comparison works because m_appliedDisparity is a copy of the camera's own value.
    // With 0.10 asked for and 0.06 applied, a zoom leaves 0.06 in the camera and the request stays
    // 0.10; a framing that sets 0.08 makes 0.08 the new request.
    if (m_camera.eyeDisparity != m_appliedDisparity)
        m_requestedDisparity = m_camera.eyeDisparity;
    applyBudget();
    showCameraValues();
}

// Starts from the requested disparity, not the camera's current one, so a limit can loosen again
// as the view changes. With the budget off, or no scene box to measure against, the full request
// goes back into the camera.
void ShellWiring::applyBudget() {
    float disparity = m_requestedDisparity;
    bool limited = false;
    if (m_budgetEnabled && m_controls.sceneBox) {
        if (const std::optional<SceneBox> box = m_controls.sceneBox()) {
            disparity = limitDisparity(m_camera, *box, m_requestedDisparity, budget);
            limited = disparity < m_requestedDisparity;
        }
    }
    m_disparityLimited = limited;
    if (disparity != m_camera.eyeDisparity) {
        // A change signal raised by this update would lead back into onCameraChanged and from
        // there here again; the flag makes that call return at once.
        m_updatingCamera = true;
        m_camera.eyeDisparity = disparity;
        m_camera.updateViewMatrices();
        m_updatingCamera = false;
    }
    m_appliedDisparity = m_camera.eyeDisparity;
}

void ShellWiring::showCameraValues() {
    CameraControl* panel = m_window.cameraControl;
    panel->showEyeDisparity(m_camera.eyeDisparity, m_disparityLimited);
    panel->showFocusPlane(m_camera.focusPlane);
}

void ShellWiring::advanceFrame(float seconds) {
    if (!m_focusFollows)
        return;
    std::optional<glm::vec3> surface;
    if (m_controls.surfaceUnderPointer && pointerOverView())
        surface = m_controls.surfaceUnderPointer();
    // Off the view, or over empty space: what the middle of the view shows.
    if (!surface && m_controls.surfaceAtViewCentre)
        surface = m_controls.surfaceAtViewCentre();
    // With no surface under the pointer or at the centre, the focus stays where it is.
    if (!surface)
        return;
    // The focus plane divides; it stays inside what the camera draws.
    const float depth = std::clamp(viewDepth(m_camera, *surface), m_camera.nearPlane, m_camera.farPlane);
    const float focus = easeTowards(m_camera.focusPlane, depth, seconds);
    // Once easing no longer changes the value, the view matrices are left alone, so a resting
    // focus causes no camera update per frame.
    if (focus == m_camera.focusPlane)
        return;
    m_camera.focusPlane = focus;
    m_camera.updateViewMatrices();
}

void ShellWiring::userModelShown() {
    if (!m_userChoseFocus)
        m_focusFollows = true;
    if (!m_userChoseBudget)
        m_budgetEnabled = true;
    // Runs even if neither switch changed, because the new model brings another scene box and so
    // perhaps another limit.
    applyBudget();
    showCameraValues();
}

// Any call counts as the user's choice, including the one made when a panel edit stops the
// following. After that, userModelShown no longer turns following on.
void ShellWiring::setFocusFollowsSurface(bool follows) {
    m_userChoseFocus = true;
    m_focusFollows = follows;
}

void ShellWiring::setComfortBudgetEnabled(bool enabled) {
    m_userChoseBudget = true;
    m_budgetEnabled = enabled;
    // Takes effect at once rather than at the next camera change; switching off brings back the
    // requested disparity.
    applyBudget();
    showCameraValues();
}

void ShellWiring::onViewerKey(int key) {
    switch (key) {
    case Qt::Key_F:
        setFocusFollowsSurface(!m_focusFollows);
        m_messages->showMessage(m_focusFollows ? QStringLiteral("Focus follows the surface")
                                               : QStringLiteral("Focus stays"));
        break;
    case Qt::Key_M:
        setMeasuring(!m_measuring);
        break;
    case Qt::Key_Escape:
        setMeasuring(false);
        break;
    case Qt::Key_W:
        // An empty result means there is no state to report, so no message appears.
        if (m_controls.toggleFloatingWindow)
            if (const std::optional<bool> on = m_controls.toggleFloatingWindow())
                m_messages->showMessage(floatingWindowTitle(*on));
        break;
    case Qt::Key_S:
        if (m_controls.saveStereoPhoto)
            m_controls.saveStereoPhoto();
        break;
    case Qt::Key_C:
        setComfortBudgetEnabled(!m_budgetEnabled);
        m_messages->showMessage(m_budgetEnabled ? QStringLiteral("Comfort budget on")
                                                : QStringLiteral("Comfort budget off"));
        break;
    default:
        break;
    }
}

void ShellWiring::onViewMouse(QMouseEvent* event) {
    // Orbiting sees every event first, so the view can still be turned while measuring.
    orbitWithMouse(m_camera, *event, m_drag.lastMousePos, m_drag.dragging, m_drag.firstMove);
    // Qt reports no button for a move event, so moves end here and only left button events go on.
    if (!m_measuring || event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPosition = position;
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressPosition) {
        const QPoint moved = position - *m_pressPosition;
        m_pressPosition.reset();
        // A press at (100, 100) released at (103, 98) moved by 3 and -2 and measures; released at
        // (104, 100) it was a drag.
        if (std::abs(moved.x()) <= kClickSlop && std::abs(moved.y()) <= kClickSlop)
            measureAtPointer();
    }
}

// Switching either way drops the points and any pending press. The clearing comes before
// showMeasurement, which then takes away the old line and label.
void ShellWiring::setMeasuring(bool measuring) {
    m_measuring = measuring;
    m_measurement.clear();
    m_pressPosition.reset();
    showMeasurement();
    if (measuring)
        m_messages->showMessage(QStringLiteral("Measuring: click two points on the model"),
                                ViewMessage::kErrorMs);
}

void ShellWiring::measureAtPointer() {
    const std::optional<glm::vec3> surface =
        m_controls.surfaceUnderPointer ? m_controls.surfaceUnderPointer() : std::nullopt;
    // A miss adds no point, so a first point already set is kept and the user can click again.
    if (!surface) {
        m_messages->showMessage(QStringLiteral("Nothing to measure there: no surface under the cursor"));
        return;
    }
    m_measurement.addPoint(*surface);
    showMeasurement();
}

void ShellWiring::showMeasurement() {
    if (m_controls.showMeasurement)
        m_controls.showMeasurement(m_measurement.segment());
    if (const std::optional<float> distance = m_measurement.distance())
        m_measureLabel->showMessage(distanceText(*distance), 0);
    else if (m_measurement.pointCount() == 1)
        m_measureLabel->showMessage(QStringLiteral("Distance: click the second point"), 0);
    else
        m_measureLabel->hide();
}

bool ShellWiring::pointerOverView() const {
    const QWindow* view = m_window.renderWindow;
    // The pointer is mapped into the view's own coordinates, where a view 800 wide covers x from 0
    // to 799. An unexposed view never counts, and advanceFrame then uses the centre.
    return view->isExposed() &&
           QRect(QPoint(0, 0), view->size()).contains(view->mapFromGlobal(QCursor::pos()));
}

} // namespace all
