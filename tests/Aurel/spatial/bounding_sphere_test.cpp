#include "Aurel/spatial/bounding_box.h"
#include "Aurel/spatial/bounding_sphere.h"
#include "vector_expectations.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Aurel;

TEST(TransformedSphere, NonUniformScaleTakesTheLongestAxis) {
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), {10, 0, 0}), {1, 3, 2});
    const BoundingSphere s = transformedSphere(m, {{1, 1, 0}, 2});
    expectNear(s.center, {11, 3, 0});
    EXPECT_FLOAT_EQ(s.radius, 6.0f);
}

TEST(TransformedSphere, RotationAndTranslationKeepTheRadius) {
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), {0, 5, 0}), 0.7f, glm::vec3(1, 1, 0));
    const BoundingSphere s = transformedSphere(m, {{0, 0, 0}, 1.5f});
    expectNear(s.center, {0, 5, 0});
    EXPECT_NEAR(s.radius, 1.5f, 1e-5f);
}

TEST(TransformedBox, UsesOnlyTheTwoMappedCorners) {
    // A quarter turn about z maps (1, 1, 1) to (-1, 1, 1) and (-1, -1, -1) to
    // (1, -1, -1): the box spans them, not the eight rotated corners.
    const glm::mat4 quarter = glm::rotate(glm::mat4(1.0f), float(M_PI / 2), glm::vec3(0, 0, 1));
    const BoundingBox box = transformedBox(quarter, {{-1, -1, -1}, {1, 1, 1}});
    expectNear(box.min, {-1, -1, -1});
    expectNear(box.max, {1, 1, 1});

    // Under a 45-degree turn the two corners land on the z axis' plane x = 0,
    // so the reported box is flat in x although the rotated box is not.
    const glm::mat4 eighth = glm::rotate(glm::mat4(1.0f), float(M_PI / 4), glm::vec3(0, 0, 1));
    const BoundingBox flat = transformedBox(eighth, {{-1, -1, -1}, {1, 1, 1}});
    EXPECT_NEAR(flat.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(flat.max.x, 0.0f, 1e-5f);
    EXPECT_NEAR(flat.max.y, std::sqrt(2.0f), 1e-5f);
}

TEST(SphereAroundBox, HalvesTheDiagonal) {
    const BoundingSphere s = sphereAroundBox({{0, 0, 0}, {2, 4, 4}});
    expectNear(s.center, {1, 2, 2});
    EXPECT_FLOAT_EQ(s.radius, 3.0f);
}
