/*
 * Builds the ring from a plane mesh, a transform and a texture material that loads its picture
 * from the application's resources.
 */
#include "cursor_billboard.h"

#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QPlaneMesh>
#include <Qt3DExtras/QTextureMaterial>
#include <Qt3DRender/QTexture>

namespace {

constexpr float kRingScale = 12.0f;

} // namespace

CursorBillboard::CursorBillboard(Qt3DCore::QNode* parent)
    : Qt3DCore::QEntity(parent) {
    auto* mesh = new Qt3DExtras::QPlaneMesh;
    auto* material = new Qt3DExtras::QTextureMaterial;
    auto* texture = new Qt3DRender::QTextureLoader(material);
    texture->setSource(QUrl(QStringLiteral("qrc:/cursor_billboard.png")));
    material->setTexture(texture);
    // Lets the texture's alpha decide how much of the plane shows; otherwise the whole square
    // would be drawn opaque.
    material->setAlphaBlendingEnabled(true);
    auto* transform = new Qt3DCore::QTransform;
    // QPlaneMesh is 1 x 1 by default, so the scale alone sets the size.
    transform->setScale(kRingScale);
    addComponent(mesh);
    addComponent(material);
    addComponent(transform);
}

CursorBillboard::~CursorBillboard() = default;
