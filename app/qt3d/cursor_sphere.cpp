/*
 * Builds the cursor's core from a default sphere mesh and a shiny Phong material, leaving its size
 * to the parent's scale.
 */
#include "cursor_sphere.h"

#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/QSphereMesh>

CursorSphere::CursorSphere(Qt3DCore::QNode* parent)
    : Qt3DCore::QEntity(parent) {
    auto* mesh = new Qt3DExtras::QSphereMesh;
    auto* material = new Qt3DExtras::QPhongMaterial;
    material->setShininess(100.0f);
    material->setDiffuse(QColor(QStringLiteral("lightyellow")));
    // Same colour as the diffuse part, so the side turned from the light stays yellow.
    material->setAmbient(QColor(QStringLiteral("lightyellow")));
    addComponent(mesh);
    addComponent(material);
}

CursorSphere::~CursorSphere() = default;
