/*
 * Keeps the 3D cursor the same size on screen by rescaling its transform with the distance to the
 * camera. Window resizes, projection changes, camera moves and moveTo() all end in updateSize(),
 * which reads the stored projection and both transforms. The ring and the sphere are child
 * entities, so they inherit the scale and rotation set here.
 */
#include "cursor_entity.h"

#include "cursor_billboard.h"
#include "cursor_sphere.h"

#include <QWindow>
#include <Qt3DCore/QTransform>
#include <Qt3DRender/QCameraLens>
#include <cmath>

namespace {

// Screen span, in pixels, that the sphere's diameter covers.
constexpr float kCursorPixels = 20.0f;

} // namespace

CursorEntity::CursorEntity(Qt3DCore::QNode* parent, Qt3DCore::QEntity* camera, QWindow* window)
    : Qt3DCore::QEntity(parent)
    , m_transform(new Qt3DCore::QTransform) {
    m_transform->setTranslation(QVector3D(-1.0f, -1.0f, -1.0f));
    addComponent(m_transform);

    connect(window, &QWindow::widthChanged, this, &CursorEntity::updateSize);
    connect(window, &QWindow::heightChanged, this, &CursorEntity::updateSize);
    m_window = window;

    m_camera = camera;
    if (camera) {
        const auto transforms = camera->componentsOfType<Qt3DCore::QTransform>();
        if (!transforms.isEmpty())
            m_cameraTransform = transforms.first();
        const auto lenses = camera->componentsOfType<Qt3DRender::QCameraLens>();
        if (!lenses.isEmpty())
            m_cameraLens = lenses.first();
    }
    // The projection is taken from this signal only; until it first arrives m_projection is the
    // identity.
    if (m_cameraLens)
        connect(m_cameraLens, &Qt3DRender::QCameraLens::projectionMatrixChanged, this,
                &CursorEntity::onProjectionMatrixChanged);
    if (m_cameraTransform)
        connect(m_cameraTransform, &Qt3DCore::QTransform::worldMatrixChanged, this,
                &CursorEntity::onCameraTransformChanged);

    m_billboard = new CursorBillboard(this);
    m_sphere = new CursorSphere(this);
}

CursorEntity::~CursorEntity() = default;

void CursorEntity::moveTo(const QVector3D& worldPosition) {
    m_transform->setTranslation(worldPosition);
    // Must follow the translation, because both scale and facing depend on the new position.
    updateSize();
}

void CursorEntity::onProjectionMatrixChanged(const QMatrix4x4& matrix) {
    m_projection = matrix;
    updateSize();
}

void CursorEntity::onCameraTransformChanged(const QMatrix4x4&) {
    updateSize();
}

void CursorEntity::updateSize() {
    if (!m_cameraTransform || !m_window)
        return;
    // These are local matrices, so camera and cursor must live in the same parent space for the
    // distance to be right.
    const QMatrix4x4 camera = m_cameraTransform->matrix();
    const QMatrix4x4 cursor = m_transform->matrix();
    const float distance = (camera.inverted() * cursor).map(QVector3D(0, 0, 0)).length();

    // Element (0, 0) of a symmetric perspective projection is 1 / tan(half the horizontal angle),
    // hence the window's width, not its height, below.
    const double halfFieldOfView = std::atan(1.0 / double(m_projection(0, 0)));
    const float fieldOfView = float(2.0 * halfFieldOfView);
    // With a 90 degree field and a width of 1800 pixels, 20 pixels take 1 degree. At distance 100
    // the scale is tan(0.5 degrees) * 100, about 0.87, which is the sphere's radius in world
    // units.
    const float angle = fieldOfView / float(m_window->width()) * kCursorPixels;
    m_transform->setScale(std::tan(angle * 0.5f) * distance);

    const QVector3D toCamera = (m_cameraTransform->translation() - m_transform->translation()).normalized();
    m_transform->setRotation(QQuaternion::rotationTo(QVector3D(0, 1, 0), toCamera));
}
