#pragma once

#include "glossy_parameters.h"
#include "material_textures.h"

#include <Qt3DRender/QMaterial>

namespace all {

// An unlit textured background that turns with the camera but never moves
// with it. Reads only the diffuse path of `textures`; `parameters` is unused.
class SkyboxMaterial : public Qt3DRender::QMaterial {
    Q_OBJECT
public:
    SkyboxMaterial(const MaterialTextures& textures, const GlossyParameters& parameters,
                   Qt3DCore::QNode* parent = nullptr);
    ~SkyboxMaterial() override;
};

} // namespace all
