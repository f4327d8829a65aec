#pragma once

#include "glossy_parameters.h"
#include "material_textures.h"

#include <Qt3DRender/QMaterial>

namespace all {

// The showroom's unlit glossy look: a sphere-map reflection indexed by the
// eye-space normal plus a diffuse texture, each tinted from an inner (facing)
// to an outer (grazing) filter, a normal map tilting the normal, optional
// vertex colours and a final power curve. Built once; never changes.
class GlossyMaterial : public Qt3DRender::QMaterial {
    Q_OBJECT
public:
    GlossyMaterial(const MaterialTextures& textures, const GlossyParameters& parameters,
                   Qt3DCore::QNode* parent = nullptr);
    ~GlossyMaterial() override;
};

} // namespace all
