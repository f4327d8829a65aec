/*
 * Checks the two kinds of transform on their own, with no engine or aspect behind them. An
 * SrtTransform derives its local matrix from scale, rotation and translation, while a plain
 * Transform has it assigned, and both announce changes through signals that carry the transform
 * itself. The signals answer to changed values and not to assignments.
 */
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/spatial/transform.h"
#include "TarnBindings/property.h"
#include "vector_expectations.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <vector>

using Aurel::SrtTransform;
using Aurel::Transform;

TEST(SrtTransformTest, StartsAsIdentity) {
    SrtTransform transform;
    EXPECT_EQ(transform.localMatrix.get(), glm::mat4(1.0f));
    EXPECT_EQ(transform.worldMatrix.get(), glm::mat4(1.0f));
}

// The order shows in where one point ends up: scaled first, then rotated,
// then moved.
TEST(SrtTransformTest, LocalMatrixScalesThenRotatesThenTranslates) {
    SrtTransform transform;
    transform.scale = glm::vec3(2.0f, 1.0f, 1.0f);
    transform.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    transform.translation = glm::vec3(1.0f, 0.0f, 0.0f);

    // (1,0,0) -S-> (2,0,0) -R-> (0,2,0) -T-> (1,2,0)
    expectNear(mapPoint(transform.localMatrix.get(), glm::vec3(1.0f, 0.0f, 0.0f)),
               glm::vec3(1.0f, 2.0f, 0.0f));
}

TEST(SrtTransformTest, RotationMatchesTheRotationOfAUnitQuaternion) {
    // The four numbers have a length of about 0.96, and mat4_cast gives a pure rotation only for a
    // unit quaternion, hence the normalize.
    const glm::quat rotation = glm::normalize(glm::quat(0.8f, 0.3f, -0.4f, 0.2f));
    SrtTransform transform;
    transform.scale = glm::vec3(1.5f, 0.5f, 3.0f);
    transform.rotation = rotation;
    transform.translation = glm::vec3(-2.0f, 4.0f, 0.5f);

    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 4.0f, 0.5f)) *
                               glm::mat4_cast(rotation) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(1.5f, 0.5f, 3.0f));
    // The elements are compared with a tolerance, since the two ways of computing the matrix may
    // round differently.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(transform.localMatrix.get()[column][row], expected[column][row], 1e-5f)
                << "column " << column << " row " << row;
        }
    }
}

TEST(SrtTransformTest, LocalMatrixIsReadOnly) {
    SrtTransform transform;
    EXPECT_THROW(transform.localMatrix = glm::mat4(2.0f), TarnBindings::ReadOnlyProperty);
    // The rejected write must leave the derived value as it was.
    EXPECT_EQ(transform.localMatrix.get(), glm::mat4(1.0f));
}

TEST(SrtTransformTest, ReportsEachActualChangeOfItsLocalMatrix) {
    SrtTransform transform;
    std::vector<Transform*> reported;
    transform.localMatrixChanged.connect([&](Transform* changed) { reported.push_back(changed); });

    transform.translation = glm::vec3(1.0f, 2.0f, 3.0f);
    // Assigning the value already held changes nothing and must stay silent, so three assignments
    // give two reports.
    transform.translation = glm::vec3(1.0f, 2.0f, 3.0f);
    transform.scale = glm::vec3(2.0f);

    EXPECT_EQ(reported, (std::vector<Transform*>{&transform, &transform}));
}

TEST(TransformTest, ReportsLocalAndWorldMatrixChangesSeparately) {
    Transform transform;
    int localChanges = 0;
    int worldChanges = 0;
    transform.localMatrixChanged.connect([&](Transform* changed) {
        EXPECT_EQ(changed, &transform);
        ++localChanges;
    });
    transform.worldMatrixChanged.connect([&](Transform* changed) {
        EXPECT_EQ(changed, &transform);
        ++worldChanges;
    });

    transform.localMatrix = glm::mat4(2.0f);
    // A Transform alone does not carry a local change over to its world matrix, so this assignment
    // is the first to raise the world signal. The repeat after it raises none, which leaves both
    // counts at 1.
    transform.worldMatrix = glm::mat4(3.0f);
    transform.worldMatrix = glm::mat4(3.0f);

    EXPECT_EQ(localChanges, 1);
    EXPECT_EQ(worldChanges, 1);
}
