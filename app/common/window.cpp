#include "common/window.h"

#include "common/camera_control.h"

#include <QDockWidget>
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

} // namespace all
