/*
 * Shows a measured segment as one unit prism that is stretched to fit. makeMeasureLine builds the
 * mesh, the material and the entity once and leaves the scale at zero; placeMeasureLine afterwards
 * rewrites only the entity's transform, so moving the line leaves the vertex data alone. The two
 * work together through the MeasureLine that the first returns and the second takes.
 */
#include "measure_line.h"

#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/formats/mesh_data.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/core/layer_manager.h"
#include "Aurel/spatial/srt_transform.h"
#include "scene_program.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

namespace all {

namespace {

constexpr uint32_t kSides = 8;

// A prism of unit radius along +z from 0 to 1, open at the ends: the
// transform stretches it from the first point to the second.
Aurel::MeshData unitRod() {
    Aurel::MeshData rod;
    // Runs to kSides inclusive: the ninth column repeats the first one's position with a u of 1
    // instead of 0, so the texture coordinates don't run backwards across the last side. That
    // makes 18 vertices.
    for (uint32_t i = 0; i <= kSides; ++i) {
        const float angle = 6.2831853f * float(i) / float(kSides);
        const glm::vec3 normal(std::cos(angle), std::sin(angle), 0.0f);
        for (const float z : {0.0f, 1.0f})
            rod.vertices.push_back({.position = normal + glm::vec3(0.0f, 0.0f, z),
                                    .normal = normal,
                                    .texCoord = glm::vec2(float(i) / float(kSides), z)});
    }
    for (uint32_t i = 0; i < kSides; ++i) {
        // Column i holds vertex 2i at z = 0 and 2i + 1 at z = 1. The last side has a = 14 and
        // reaches vertex 17, so the indices need no wrap-around.
        const uint32_t a = 2 * i;
        // Both windings: seen from inside at a grazing angle it is still drawn.
        for (const uint32_t index :
             {a, a + 2, a + 1, a + 1, a + 2, a + 3, a, a + 1, a + 2, a + 1, a + 3, a + 2})
            rod.indices.push_back(index);
    }
    return rod;
}

} // namespace

MeasureLine makeMeasureLine(Aurel::Entity& root, const Aurel::LayerManager& layers) {
    auto* mesh = root.addChild(std::make_unique<Aurel::Mesh>());
    mesh->setObjectName("Measure Line Mesh");
    mesh->setMeshData(unitRod());

    Aurel::Material* material =
        addColourMaterial(root, "Measure Line Material", glm::vec4(1.0f, 0.85f, 0.1f, 1.0f));

    MeasureLine line;
    line.entity = root.addChildEntity(std::make_unique<Aurel::Entity>());
    line.entity->setObjectName("Measure Line");
    line.entity->layerMask.set(layers.layerMask({"Opaque"}));
    line.transform = line.entity->addComponent(std::make_unique<Aurel::SrtTransform>());
    line.transform->scale.set(glm::vec3(0.0f));
    auto* renderer = line.entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
    renderer->mesh.set(mesh);
    renderer->material.set(material);
    return line;
}

void placeMeasureLine(const MeasureLine& line, const std::optional<MeasuredSegment>& segment,
                      glm::vec3 viewpoint) {
    if (!line.transform)
        return;
    const glm::vec3 along = segment ? segment->to - segment->from : glm::vec3(0.0f);
    const float length = glm::length(along);
    // Written as a negation so that a NaN length hides the line too. A zero length must not get
    // past here, because the direction below is divided by it.
    if (!segment || !(length > 0.0f)) {
        line.transform->scale.set(glm::vec3(0.0f));
        return;
    }
    const float distance = glm::distance(viewpoint, (segment->from + segment->to) * 0.5f);
    // With the viewer 10 from the middle, a line of length 4 gets radius 0.02 and one of length 50
    // gets 0.1: the length takes over when the viewer is close to the middle of a long line.
    const float radius = std::max(distance, length) * kMeasureLineRadiusPerDistance;
    line.transform->translation.set(segment->from);
    // Turns the rod's +z axis onto the segment's direction. The rod is 1 long, so the z scale is
    // simply the length.
    line.transform->rotation.set(glm::quat(glm::vec3(0.0f, 0.0f, 1.0f), along / length));
    line.transform->scale.set(glm::vec3(radius, radius, length));
}

} // namespace all
