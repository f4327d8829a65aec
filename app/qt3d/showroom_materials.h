#pragma once

#include "glossy_parameters.h"
#include "material_textures.h"

#include <QStringView>
#include <array>

namespace Qt3DCore {
class QNode;
}
namespace Qt3DRender {
class QMaterial;
}

namespace all {

enum class ShowroomMaterialKind { Glossy, Skybox };

// One replacement material of the showroom: a loaded entity whose name ends
// in "_" + `name` is shown with it.
struct ShowroomMaterial {
    QStringView name;
    ShowroomMaterialKind kind;
    MaterialTextures textures;
    GlossyParameters parameters; // unused by the skybox
};

// The showroom's look, in creation order. The only source of its values.
inline constexpr std::array<ShowroomMaterial, 9> kShowroomMaterials{{
    {u"CarPaint",
     ShowroomMaterialKind::Glossy,
     {u":/gltf/venice1-env-2k.png", u":/white.png", u":/normal.png"},
     {{-1, 1, 1.5f}, {0.1f, 0.1f, 0.1f}, {1, 1, 1}, 2.5f, {1, 0.5f, 0.7f}, {0, 0, 0}, 0, 1}},
    {u"DarkGlass",
     ShowroomMaterialKind::Glossy,
     {u":/white.png", u":/white.png", u":/normal.png"},
     {{-1, 1, 1.5f}, {0.08f, 0.08f, 0.08f}, {1, 1, 1}, 1.5f, {0, 0, 0}, {0, 0, 0}, 0, 0}},
    {u"DarkGloss",
     ShowroomMaterialKind::Glossy,
     {u":/gltf/venice1-env-2k.png", u":/white.png", u":/normal.png"},
     {{1, 1, 1}, {0, 0, 0}, {0.7f, 0.7f, 0.7f}, 1, {0, 0, 0}, {0, 0, 0}, 0, 1}},
    {u"Dark",
     ShowroomMaterialKind::Glossy,
     {u":/gltf/venice1-env-spec0_05-512.png", u":/white.png", u":/normal.png"},
     {{1, 1, 1.5f}, {0, 0, 0}, {1, 1, 1}, 0.3f, {0, 0, 0}, {0, 0, 0}, 0, 1}},
    {u"Chrome",
     ShowroomMaterialKind::Glossy,
     {u":/gltf/venice1-env-spec0_05-512.png", u":/white.png", u":/normal.png"},
     {{1, 1, 0.5f}, {1, 1, 1}, {0, 0, 0}, 2, {0, 0, 0}, {0, 0, 0}, 0, 0.8f}},
    {u"Plate",
     ShowroomMaterialKind::Glossy,
     {u":/white.png", u":/gltf/plate-halden.png", u":/gltf/plate-halden-normal.png"},
     {{1, 1, 1}, {0.25f, 0.25f, 0.25f}, {1, 1, 1}, 1, {1, 1, 1}, {1, 1, 1}, 1, 0}},
    {u"Tire",
     ShowroomMaterialKind::Glossy,
     {u":/gltf/venice1-env-spec0_05-512.png", u":/white.png", u":/gltf/tire-normal.png"},
     {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0.5f, {0, 0, 0}, {1, 1, 1}, 0.1f, 0.09f}},
    {u"ShadowPlane",
     ShowroomMaterialKind::Glossy,
     {u":/white.png", u":/gltf/shadow-car-2-opaque.png", u":/normal.png"},
     {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0, {0.37f, 0.37f, 0.42f}, {0.37f, 0.37f, 0.42f}, 1, 0}},
    {u"Skybox",
     ShowroomMaterialKind::Skybox,
     {u":/white.png", u":/gltf/venice1-env-spec0_05-512.png", u":/normal.png"},
     {}},
}};

// A new material for one entry of the table, a node child of `parent`.
Qt3DRender::QMaterial* createShowroomMaterial(const ShowroomMaterial& material, Qt3DCore::QNode* parent);

} // namespace all
