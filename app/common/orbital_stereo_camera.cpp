#include "common/orbital_stereo_camera.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace all {

OrbitalStereoCamera::OrbitalStereoCamera() {
    updateOrbit();
}

void OrbitalStereoCamera::updateOrbit() {
    const glm::vec3 position =
        target + radius * glm::vec3(std::cos(azimuth) * std::sin(polarAngle), std::cos(polarAngle),
                                    std::sin(azimuth) * std::sin(polarAngle));
    transform[3] = glm::vec4(position, 1.0f);
    m_orbitPosition = position;
    updateViewMatrices();
    // Faces the target. For a target at the world origin (the bundled scenes)
    // this is the offset from the origin; a framed model moves the target.
    orientFromOffset(position - target);
}

void OrbitalStereoCamera::followCamera() {
    const glm::vec3 position(transform[3]);
    if (position == m_orbitPosition)
        return;
    m_orbitPosition = position;
    const glm::vec3 offset = position - target;
    const float distance = glm::length(offset);
    // On the target itself there is no direction to take the angles from.
    if (distance == 0.0f) {
        radius = 0.0f;
        return;
    }
    radius = distance;
    polarAngle =
        std::clamp(std::acos(std::clamp(offset.y / distance, -1.0f, 1.0f)), kMinPolarAngle, kMaxPolarAngle);
    azimuth = std::atan2(offset.z, offset.x);
}

void orbitWithMouse(OrbitalStereoCamera& camera, const QMouseEvent& event, QPoint& lastMousePos,
                    bool& dragging, bool& firstMove) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (event.buttons() & Qt::LeftButton) {
            dragging = true;
            firstMove = true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (event.button() == Qt::LeftButton)
            dragging = false;
        break;
    case QEvent::MouseMove: {
        if (!dragging)
            break;
        const QPoint position = event.position().toPoint();
        if (firstMove) {
            // The press position may differ from where moves start; the first move only anchors.
            firstMove = false;
        } else {
            const float dx = static_cast<float>(position.x() - lastMousePos.x());
            const float dy = static_cast<float>(position.y() - lastMousePos.y());
            camera.followCamera();
            camera.azimuth += dx * kOrbitRadiansPerPixel;
            camera.updateOrbit();
            camera.polarAngle =
                std::clamp(camera.polarAngle - dy * kOrbitRadiansPerPixel, kMinPolarAngle, kMaxPolarAngle);
            camera.updateOrbit();
        }
        lastMousePos = position;
        break;
    }
    default:
        break;
    }
}

void zoomWithWheel(OrbitalStereoCamera& camera, const QWheelEvent& event) {
    camera.followCamera();
    camera.radius -= static_cast<float>(event.angleDelta().y()) * kZoomUnitsPerWheelDelta;
    camera.updateOrbit();
}

} // namespace all
