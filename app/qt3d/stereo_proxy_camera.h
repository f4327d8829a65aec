#pragma once

#include <QMatrix4x4>
#include <Qt3DCore/QEntity>

namespace Qt3DCore {
class QTransform;
}
namespace Qt3DRender {
class QCameraLens;
}

// The two eye cameras through which the stereo camera reaches the frame
// graph. Each eye is an entity with a transform (the inverse of that eye's
// view matrix) and a lens with a custom projection.
class QStereoProxyCamera : public Qt3DCore::QEntity {
public:
    explicit QStereoProxyCamera(Qt3DCore::QNode* parent = nullptr);
    ~QStereoProxyCamera() override;

    // Qt 3D derives an eye's view matrix as the inverse of its entity's world
    // matrix, so each transform gets the inverse of the view it should produce.
    void setViewMatrices(const QMatrix4x4& leftView, const QMatrix4x4& rightView);

    // Both eyes share one projection; `shift` (eye disparity / 2 / focus plane)
    // converges them on the focus plane by shearing eye space horizontally in
    // opposite directions, the same convergence the camera applies to its view
    // matrices when it shears them itself.
    void setProjection(const QMatrix4x4& projection, float shift);

    // S(x): the identity with x in row 0, column 2 (an eye-space shear x' = x + x*z).
    static QMatrix4x4 horizontalShear(float x);

    Qt3DCore::QEntity* leftCamera = nullptr;
    Qt3DCore::QEntity* rightCamera = nullptr;
    Qt3DCore::QTransform* leftTransform = nullptr;
    Qt3DCore::QTransform* rightTransform = nullptr;
    Qt3DRender::QCameraLens* leftLens = nullptr;
    Qt3DRender::QCameraLens* rightLens = nullptr;
};
