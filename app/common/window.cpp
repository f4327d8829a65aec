#include "common/window.h"

#include "common/camera_control.h"

#include <QDockWidget>
#include <QStatusBar>
#include <QWindow>

namespace all {

Window::Window(QWindow* renderWindow)
    : renderWindow(renderWindow) {
    resize(1920, 1080);

    auto* dock = new QDockWidget(QStringLiteral("Camera"), this);
    cameraControl = new CameraControl(dock);
    dock->setWidget(cameraControl);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // The panel holds the close button of the program; the dock itself must not disappear.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    setCentralWidget(QWidget::createWindowContainer(renderWindow));
}

void Window::showMessage(const QString& text) {
    // The status bar is made on the first message, so the 3D view keeps the
    // whole height until there is something to say.
    statusBar()->showMessage(text, kMessageMs);
}

} // namespace all
