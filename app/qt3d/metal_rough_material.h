#pragma once

#include "model_import/imported_scene.h"

#include <Qt3DRender/QMaterial>
#include <functional>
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
    // `textureOf` gives the texture for a material's reference, its image read
    // with its sampler, or null; `environment` is the sphere map the surface
    // reflects.
    using TextureLookup = std::function<Qt3DRender::QAbstractTexture*(const all::ImportedTexture&)>;
    MetalRoughMaterial(const all::ImportedMaterial& source, const TextureLookup& textureOf,
                       Qt3DRender::QAbstractTexture* environment, Qt3DCore::QNode* parent);

    all::ImportedAlphaMode alphaMode() const { return m_alphaMode; }
    bool doubleSided() const { return m_doubleSided; }

private:
    all::ImportedAlphaMode m_alphaMode;
    bool m_doubleSided;
};
