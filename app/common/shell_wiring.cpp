#include "common/shell_wiring.h"

#include "common/camera_control.h"
#include "common/orbital_stereo_camera.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace all {

ShellWiring::ShellWiring(Window& window, OrbitalStereoCamera& camera, OrbitDrag drag)
    : m_window(window)
    , m_camera(camera)
    , m_drag(drag) {}

void ShellWiring::connectParts(WindowDestructionWatcher& watcher, ViewControls controls,
                               ViewMessage* messages) {
    m_controls = std::move(controls);
    m_messages = messages;
    CameraControl* panel = m_window.cameraControl;
    QWindow* view = m_window.renderWindow;

    connect(&watcher, &WindowDestructionWatcher::OnScroll, this,
            [this](QWheelEvent* event) { zoomWithWheel(m_camera, *event); });
    connect(&watcher, &WindowDestructionWatcher::OnMouseEvent, this, [this](QMouseEvent* event) {
        orbitWithMouse(m_camera, *event, m_drag.lastMousePos, m_drag.dragging, m_drag.firstMove);
    });

    // O shows the next stereo output, E swaps the eyes; the view says which.
    connect(&watcher, &WindowDestructionWatcher::OnCycleStereoOutput, this, [this] {
        if (const std::optional<StereoOutput> output = m_controls.cycleStereoOutput())
            m_messages->showMessage(stereoOutputTitle(*output));
    });
    connect(&watcher, &WindowDestructionWatcher::OnSwapEyes, this, [this] {
        if (const std::optional<bool> swapped = m_controls.swapEyes())
            m_messages->showMessage(eyesSwappedTitle(*swapped));
    });

    connect(view, &QWindow::widthChanged, this, &ShellWiring::followViewSize);
    connect(view, &QWindow::heightChanged, this, &ShellWiring::followViewSize);

    connect(panel, &CameraControl::OnFocusPlaneChanged, this, [this](float value) {
        m_camera.focusPlane = value;
        m_camera.updateViewMatrices();
    });
    connect(panel, &CameraControl::OnEyeDisparityChanged, this, [this](float value) {
        m_camera.eyeDisparity = value;
        m_camera.updateViewMatrices();
    });
}

void ShellWiring::followViewSize() {
    const QWindow* view = m_window.renderWindow;
    // A view folded to no height (a minimised window, a dock dragged over
    // it) has no aspect ratio; the camera keeps the last one.
    if (view->height() <= 0)
        return;
    m_camera.aspectRatio = static_cast<float>(view->width()) / static_cast<float>(view->height());
    m_camera.updateProjectionMatrix();
}

} // namespace all
