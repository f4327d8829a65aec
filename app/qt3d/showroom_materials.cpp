/*
 * Turns one entry of the showroom table into a Qt 3D material: a Skybox entry gets the unlit
 * background, any other kind the glossy material.
 */
#include "showroom_materials.h"

#include "glossy_material.h"
#include "skybox_material.h"

namespace all {

Qt3DRender::QMaterial* createShowroomMaterial(const ShowroomMaterial& material, Qt3DCore::QNode* parent) {
    if (material.kind == ShowroomMaterialKind::Skybox)
        return new SkyboxMaterial(material.textures, material.parameters, parent);
    return new GlossyMaterial(material.textures, material.parameters, parent);
}

} // namespace all
