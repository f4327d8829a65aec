#include "Aurel/spatial/ray.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Aurel;

TEST(LocalRay, CoversTheSameSegmentUnderScale) {
    // A mesh modelled in centimetres and shown in metres: its local space is
    // a hundred times larger, so a 10 m world ray is 1000 local units long.
    const glm::mat4 world = glm::scale(glm::translate(glm::mat4(1.0f), {5, 0, 0}), glm::vec3(0.01f));
    const Ray ray = localRay({{5, 0, 10}, {0, 0, -1}, 10.0f}, world);
    EXPECT_NEAR(ray.origin.z, 1000.0f, 1e-2f);
    EXPECT_NEAR(ray.origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ray.direction.z, -1.0f, 1e-6f);
    EXPECT_NEAR(ray.length, 1000.0f, 1e-2f);
    // The world ray ends on the mesh's origin plane; so does the local one.
    EXPECT_NEAR(ray.end().z, 0.0f, 1e-2f);
}

TEST(LocalRay, RotationKeepsTheLength) {
    const glm::mat4 world = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0, 1, 0));
    const Ray ray = localRay({{1, 2, 3}, {1, 0, 0}, 4.0f}, world);
    EXPECT_NEAR(ray.length, 4.0f, 1e-5f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
    const glm::vec3 back = glm::vec3(world * glm::vec4(ray.end(), 1.0f));
    EXPECT_NEAR(back.x, 5.0f, 1e-5f);
    EXPECT_NEAR(back.z, 3.0f, 1e-5f);
}
