#pragma once

#include <QMatrix4x4>
#include <Qt3DCore/QEntity>

class QWindow;
namespace Qt3DCore {
class QTransform;
}
namespace Qt3DRender {
class QCameraLens;
}

class CursorBillboard;
class CursorSphere;

// The 3D cursor: a small sphere inside a ring, placed on the picked surface
// point. It keeps a constant size on screen and turns its ring towards the
// camera it follows (the left eye's).
class CursorEntity : public Qt3DCore::QEntity {
    Q_OBJECT
public:
    CursorEntity(Qt3DCore::QNode* parent, Qt3DCore::QEntity* camera, QWindow* window);
    ~CursorEntity() override;

    Qt3DCore::QTransform* transform() const { return m_transform; }

    // Places the cursor at a world position and refreshes size and facing.
    void moveTo(const QVector3D& worldPosition);

public slots:
    void onProjectionMatrixChanged(const QMatrix4x4& matrix);
    void onCameraTransformChanged(const QMatrix4x4& worldMatrix);
    // Sets the scale so that one cursor unit spans half of 20 pixels at the
    // cursor's distance, and turns the ring plane's normal (+Y) to the camera.
    void updateSize();

private:
    Qt3DCore::QTransform* m_transform = nullptr;
    QWindow* m_window = nullptr;
    Qt3DCore::QEntity* m_camera = nullptr;
    Qt3DCore::QTransform* m_cameraTransform = nullptr;
    Qt3DRender::QCameraLens* m_cameraLens = nullptr;
    QMatrix4x4 m_projection;
    CursorBillboard* m_billboard = nullptr;
    CursorSphere* m_sphere = nullptr;
};
