#pragma once

#include "model_import/imported_scene.h"

#include <Qt3DRender/QMaterial>
#include <vector>

namespace Qt3DRender {
class QAbstractTexture;
}

// The material of an imported model: metallic-roughness shading of base
// colour, metalness, roughness, normal, occlusion and emissive textures with
// their factors and coordinate transforms, alpha mask and blend, one or two
// sides, lit by Qt 3D's lights (the headlight) and the showroom's sphere map.
class MetalRoughMaterial : public Qt3DRender::QMaterial {
    Q_OBJECT
public:
    // `images` holds the scene's images as textures, by index; `environment`
    // is the sphere map the surface reflects.
    MetalRoughMaterial(const all::ImportedMaterial& source,
                       const std::vector<Qt3DRender::QAbstractTexture*>& images,
                       Qt3DRender::QAbstractTexture* environment, Qt3DCore::QNode* parent);

    all::ImportedAlphaMode alphaMode() const { return m_alphaMode; }
    bool doubleSided() const { return m_doubleSided; }

private:
    all::ImportedAlphaMode m_alphaMode;
    bool m_doubleSided;
};
