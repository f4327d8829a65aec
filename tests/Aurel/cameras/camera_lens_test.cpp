/*
 * Tests CameraLens against lensProjection as the reference for its matrix, and checks when its
 * signals fire. ChangeCounter counts the matrix signals, while projectionOf computes a fresh
 * matrix from the lens's current properties to compare with the stored one. The comparisons with
 * these matrices are exact, so the lens has to reach the same floats.
 */
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/cameras/lens_projection.h"
#include "TarnBindings/property.h"

#include <cmath>
#include <functional>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Aurel::AbstractLens;
using Aurel::CameraLens;

namespace {

// Counts projectionMatrixChanged and checks that it carries the lens.
struct ChangeCounter {
    // The slot keeps this, so the counter must stay at its address and live until the last change
    // of the lens.
    explicit ChangeCounter(CameraLens& lens) {
        lens.projectionMatrixChanged.connect([this, &lens](AbstractLens* changed) {
            EXPECT_EQ(changed, &lens);
            ++count;
        });
    }
    int count = 0;
};

glm::mat4 projectionOf(const CameraLens& lens) {
    return Aurel::lensProjection(lens.fieldOfView.get(), lens.aspectRatio.get(), lens.left.get(),
                                 lens.right.get(), lens.bottom.get(), lens.top.get(), lens.nearPlane.get(),
                                 lens.farPlane.get(),
                                 lens.projectionType.get() == AbstractLens::ProjectionType::Orthographic);
}

} // namespace

TEST(CameraLensTest, StartsWithTheDefaultPerspective) {
    CameraLens lens;
    // The arguments run as in projectionOf: field of view 25, aspect ratio 1, left, right, bottom
    // and top at half a unit from the centre, planes at 0.1 and 1000, and false for perspective.
    EXPECT_EQ(lens.projectionMatrix.get(),
              Aurel::lensProjection(25.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 1000.0f, false));
    EXPECT_EQ(lens.rendererData(), nullptr);
}

TEST(CameraLensTest, ProjectionMatrixIsReadOnly) {
    CameraLens lens;
    const glm::mat4 before = lens.projectionMatrix.get();
    EXPECT_THROW(lens.projectionMatrix = glm::mat4(1.0f), TarnBindings::ReadOnlyProperty);
    EXPECT_EQ(lens.projectionMatrix.get(), before);
}

// Every lens parameter feeds the matrix at once, and each actual change is
// announced once. The orthographic parameters are set while orthographic, so
// that they show in the matrix.
TEST(CameraLensTest, ProjectionMatrixFollowsEveryParameter) {
    struct Case {
        std::string name;
        std::function<void(CameraLens&)> set;
    };
    // One lens runs through the whole table, so the order counts: field of view and aspect ratio
    // change while it is still perspective. A new case needs a value other than the current one,
    // as 0.5 is for the near plane against the default 0.1; otherwise the matrix stays equal and
    // EXPECT_NE fails.
    const std::vector<Case> cases = {
        {"near plane", [](CameraLens& l) { l.setNearPlane(0.5f); }},
        {"far plane", [](CameraLens& l) { l.setFarPlane(50.0f); }},
        {"field of view", [](CameraLens& l) { l.setFieldOfView(60.0f); }},
        {"aspect ratio", [](CameraLens& l) { l.setAspectRatio(16.0f / 9.0f); }},
        {"projection type",
         [](CameraLens& l) { l.setProjectionType(AbstractLens::ProjectionType::Orthographic); }},
        {"left", [](CameraLens& l) { l.setLeft(-2.0f); }},
        {"right", [](CameraLens& l) { l.setRight(3.0f); }},
        {"bottom", [](CameraLens& l) { l.setBottom(-1.0f); }},
        {"top", [](CameraLens& l) { l.setTop(4.0f); }},
    };
    CameraLens lens;
    ChangeCounter changes(lens);
    int expectedChanges = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::mat4 before = lens.projectionMatrix.get();
        c.set(lens);
        ++expectedChanges;
        EXPECT_NE(lens.projectionMatrix.get(), before);
        EXPECT_EQ(lens.projectionMatrix.get(), projectionOf(lens));
        // After the fifth case, for example, the count must be 5, so a setter that announced twice
        // would fail here.
        EXPECT_EQ(changes.count, expectedChanges);
        c.set(lens);
        EXPECT_EQ(changes.count, expectedChanges) << "setting the same value again";
    }
}

TEST(CameraLensTest, OrthographicWithDefaultExtentsFlipsTheVerticalAxis) {
    CameraLens lens;
    lens.setProjectionType(AbstractLens::ProjectionType::Orthographic);
    const glm::mat4& m = lens.projectionMatrix.get();
    // The default extents span 0.5 - (-0.5) = 1, which gives a scale of 2 / 1 = 2, negated for y.
    // They are centred on zero, so the translation in column 3 is 0.
    EXPECT_FLOAT_EQ(m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m[1][1], -2.0f);
    EXPECT_FLOAT_EQ(m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(m[3][1], 0.0f);
}

// From the defaults, the type and the near plane stay as they are: three
// parameters change, and each change is announced.
TEST(CameraLensTest, SetPerspectiveProjectionAnnouncesEachActualChange) {
    CameraLens lens;
    ChangeCounter changes(lens);
    lens.setPerspectiveProjection(45.0f, 1.5f, 0.1f, 100.0f);

    // Field of view goes from 25 to 45, aspect ratio from 1 to 1.5 and the far plane from 1000 to
    // 100.
    EXPECT_EQ(changes.count, 3);
    const glm::mat4& m = lens.projectionMatrix.get();
    // The vertical scale is one over the tangent of half the angle: 45 / 2 = 22.5 degrees gives
    // about 2.414. Divided by the aspect ratio 1.5, that is about 1.609 horizontally.
    EXPECT_NEAR(m[1][1], 1.0f / std::tan(glm::radians(22.5f)), 1e-5f);
    EXPECT_NEAR(m[0][0], m[1][1] / 1.5f, 1e-5f);
    EXPECT_EQ(m, projectionOf(lens));

    lens.setProjectionType(AbstractLens::ProjectionType::Orthographic);
    // The switch to orthographic was itself counted. From zero, only the return to perspective may
    // add to the count, since the other four values already match.
    changes.count = 0;
    lens.setPerspectiveProjection(45.0f, 1.5f, 0.1f, 100.0f);
    EXPECT_EQ(changes.count, 1);
}

// The slot still finds the whole lens, parameters and matrix included.
TEST(CameraLensTest, LensDestroyedComesBeforeTheLensIsTornDown) {
    auto lens = std::make_unique<CameraLens>();
    lens->setFieldOfView(40.0f);
    const glm::mat4 expected = lens->projectionMatrix.get();
    int calls = 0;
    // raw is taken now because reset sets the unique_ptr to null before it deletes the lens, so
    // lens.get() inside the slot would give null.
    lens->lensDestroyed.connect([&, raw = lens.get()](AbstractLens* destroyed) {
        ++calls;
        EXPECT_EQ(destroyed, raw);
        // This cast and the reads below need the CameraLens part to be alive; a signal sent from
        // the base destructor would come too late.
        auto* cameraLens = static_cast<CameraLens*>(destroyed);
        EXPECT_EQ(cameraLens->projectionMatrix.get(), expected);
        EXPECT_EQ(cameraLens->fieldOfView.get(), 40.0f);
    });
    lens.reset();
    // Without this check a signal that never fired would pass, as the expectations in the slot
    // would not run.
    EXPECT_EQ(calls, 1);
}
