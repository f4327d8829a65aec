/*
 * Builds the 3D cursor as a small subtree: one parent entity carrying the transform, with a ball
 * and a picture quad as its children. Both parts go through addPart, which gives each its entity,
 * identity transform and renderer. Only entities hang below the cursor; meshes, materials and the
 * texture are children of the scene root and are merely referenced by the renderers. The returned
 * pointers are non-owning, so they are valid only as long as the root keeps these objects.
 */
#include "cursor.h"

#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "Aurel/scene/texture_2d.h"
#include "Aurel/core/layer_manager.h"
#include "Aurel/spatial/srt_transform.h"
#include "common/scene_folder.h"
#include "scene_program.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>

namespace all {

namespace {

// Takes no ownership of mesh or material: the callers have already handed both to the root, which
// must keep them for as long as the part is drawn.
Aurel::Entity* addPart(Aurel::Entity& parent, Aurel::Mesh* mesh, Aurel::Material* material,
                       uint32_t layerMask) {
    auto* entity = parent.addChildEntity(std::make_unique<Aurel::Entity>());
    entity->layerMask.set(layerMask);
    // An entity without a transform of its own is drawn at the origin, not
    // where its parent is: identity here, so the cursor's transform moves it.
    entity->addComponent(std::make_unique<Aurel::SrtTransform>());
    auto* renderer = entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
    renderer->mesh.set(mesh);
    renderer->material.set(material);
    return entity;
}

// The white ball at the hit point.
Aurel::Entity* makeBall(Aurel::Entity& root, Aurel::Entity& cursor, const Aurel::LayerManager& layers) {
    auto* mesh = root.addChild(std::make_unique<Aurel::Mesh>());
    mesh->setObjectName("Cursor Mesh");
    mesh->generateSphere(24, 24, 1.0f, glm::mat4(1.0f));

    Aurel::Material* material = addColourMaterial(root, "Cursor Material", glm::vec4(1.0f));
    auto* ball = addPart(cursor, mesh, material, layers.layerMask({"Opaque"}));
    ball->setObjectName("Cursor Ball");
    return ball;
}

// The picture around the ball; its quad lies in the x-y plane facing -z.
Aurel::Entity* makeBillboard(Aurel::Entity& root, Aurel::Entity& cursor, const Aurel::LayerManager& layers) {
    auto* mesh = root.addChild(std::make_unique<Aurel::Mesh>());
    mesh->setObjectName("Billboard Mesh");
    // The columns are the images of the axes: x stays, y goes to -z and z goes to y. A corner (4,
    // 0, 4) of the flat plane becomes (4, 4, 0), and its normal (0, 1, 0) becomes (0, 0, -1).
    const glm::mat4 upright(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 1, 0, 0),
                            glm::vec4(0, 0, 0, 1));
    mesh->generatePlane(8.0f, 8.0f, glm::uvec2(2, 2), upright);

    auto* texture = root.addChild(std::make_unique<Aurel::Texture2D>());
    texture->setObjectName("Model Texture");
    texture->loadTexture(sceneFilePath(QStringLiteral("cursor_billboard.png")).toStdString());

    auto* material = root.addChild(std::make_unique<Aurel::Material>());
    material->setObjectName("Billboard Material");
    material->shaderProgram.set(addSceneProgram(root, "billboard"));
    material->setTexture(4, 0, texture);

    auto* billboard = addPart(cursor, mesh, material, layers.layerMask({"Alpha"}));
    billboard->setObjectName("Cursor Billboard");
    return billboard;
}

} // namespace

Cursor makeCursor(Aurel::Entity& root, const Aurel::LayerManager& layers) {
    Cursor cursor;
    // The parent has to exist first, since both parts are added as its children.
    cursor.entity = root.addChildEntity(std::make_unique<Aurel::Entity>());
    cursor.entity->setObjectName("Cursor");
    // This is the one transform to change when moving or sizing the cursor: it acts on ball and
    // billboard together, while their own stay at identity.
    cursor.transform = cursor.entity->addComponent(std::make_unique<Aurel::SrtTransform>());
    cursor.ball = makeBall(root, *cursor.entity, layers);
    cursor.billboard = makeBillboard(root, *cursor.entity, layers);
    return cursor;
}

} // namespace all
