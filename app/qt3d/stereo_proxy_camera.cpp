#include "stereo_proxy_camera.h"

#include <Qt3DCore/QTransform>
#include <Qt3DRender/QCameraLens>

QStereoProxyCamera::QStereoProxyCamera(Qt3DCore::QNode* parent)
    : Qt3DCore::QEntity(parent)
    , leftCamera(new Qt3DCore::QEntity(this))
    , rightCamera(new Qt3DCore::QEntity(this))
    , leftTransform(new Qt3DCore::QTransform)
    , rightTransform(new Qt3DCore::QTransform)
    , leftLens(new Qt3DRender::QCameraLens)
    , rightLens(new Qt3DRender::QCameraLens) {
    leftTransform->setObjectName(QStringLiteral("Left Camera Transform"));
    rightTransform->setObjectName(QStringLiteral("Right Camera Transform"));
    leftLens->setObjectName(QStringLiteral("Left Camera Lens"));
    rightLens->setObjectName(QStringLiteral("Right Camera Lens"));

    // addComponent adopts the parentless components into the eye entities.
    leftCamera->addComponent(leftTransform);
    rightCamera->addComponent(rightTransform);
    leftCamera->addComponent(leftLens);
    rightCamera->addComponent(rightLens);
}

QStereoProxyCamera::~QStereoProxyCamera() = default;

void QStereoProxyCamera::setViewMatrices(const QMatrix4x4& leftView, const QMatrix4x4& rightView) {
    leftTransform->setMatrix(leftView.inverted());
    rightTransform->setMatrix(rightView.inverted());
}

QMatrix4x4 QStereoProxyCamera::horizontalShear(float x) {
    QMatrix4x4 shear;
    shear(0, 2) = x;
    return shear;
}

void QStereoProxyCamera::setProjection(const QMatrix4x4& projection, float shift) {
    // The shear acts on eye space, before the projection: the left eye sees a
    // point straight ahead on the focus plane at x = +d/2, z = -focus, and
    // x + shift*z = 0 puts it on the centre line, whatever the field of view
    // or aspect ratio. (Shearing clip space after the projection instead would
    // miss the focus plane by the projection's horizontal scale.)
    leftLens->setProjectionMatrix(projection * horizontalShear(shift));
    rightLens->setProjectionMatrix(projection * horizontalShear(-shift));
}
