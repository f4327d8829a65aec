#include "Aurel/core/aspect_engine.h"
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/core/entity.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/cameras/stereo_camera.h"
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "Aurel/spatial/transform.h"
#include "vector_expectations.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>

using Aurel::StereoCamera;

namespace {

// Counts the changes of the camera's three view matrices.
struct ViewChanges {
    explicit ViewChanges(StereoCamera& camera) {
        camera.leftEyeViewMatrix.valueChanged.connect([this](const glm::mat4&) { ++left; });
        camera.rightEyeViewMatrix.valueChanged.connect([this](const glm::mat4&) { ++right; });
        camera.centerViewMatrix.valueChanged.connect([this](const glm::mat4&) { ++center; });
    }
    // Connected for good: the counter outlives the changes it counts.
    ViewChanges(const ViewChanges&) = delete;
    void reset() { left = right = center = 0; }
    int left = 0;
    int right = 0;
    int center = 0;
};

// A stereo camera in a scene run by the spatial aspect, standing at
// (0, 0, 5) and looking down -z with +y up, so that cross(view, up) is +x.
class StereoCameraTest : public testing::Test {
protected:
    StereoCameraTest() {
        engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
        auto root = std::make_unique<Aurel::Entity>();
        camera = root->addChildEntity(std::make_unique<StereoCamera>());
        camera->transform()->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 5.0f));
        engine.setRootEntity(std::move(root));
    }

    Aurel::AspectEngine engine;
    StereoCamera* camera = nullptr;
};

} // namespace

TEST(StereoCameraConstructionTest, OwnsATransformAndTheLensBothEyesShare) {
    StereoCamera camera;
    ASSERT_NE(camera.transform(), nullptr);
    EXPECT_EQ(camera.component<Aurel::Transform>(), camera.transform());
    auto* lens = camera.component<Aurel::CameraLens>();
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(camera.lens(), lens);
    EXPECT_EQ(camera.cameraKind(), 1);
    // Nothing computes the views before the camera moves.
    EXPECT_EQ(camera.leftEyeViewMatrix.get(), glm::mat4(1.0f));
    EXPECT_EQ(camera.rightEyeViewMatrix.get(), glm::mat4(1.0f));
    EXPECT_EQ(camera.centerViewMatrix.get(), glm::mat4(1.0f));
}

TEST_F(StereoCameraTest, TheCameraFollowsItsTransformsWorldMatrix) {
    engine.processFrame();
    expectNear(camera->position.get(), glm::vec3(0.0f, 0.0f, 5.0f));
    expectNear(camera->viewDirection.get(), glm::vec3(0.0f, 0.0f, -1.0f));
    expectNear(camera->upVector.get(), glm::vec3(0.0f, 1.0f, 0.0f));
    expectNear(mapPoint(camera->centerViewMatrix.get(), glm::vec3(0.0f, 0.0f, 5.0f)), glm::vec3(0.0f));
    // Without eye distance both eyes stand where the camera does.
    EXPECT_EQ(camera->leftEyeViewMatrix.get(), camera->centerViewMatrix.get());
    EXPECT_EQ(camera->rightEyeViewMatrix.get(), camera->centerViewMatrix.get());
}

// Each eye sees itself at its own origin, half the eye distance beside the
// camera (view index 0 towards +x), and both see the point on the central
// axis at the convergence distance straight ahead.
TEST_F(StereoCameraTest, EyeViewsMeetAtTheConvergencePlane) {
    engine.processFrame();
    camera->interocularDistance = 0.2f;
    camera->convergencePlaneDistance = 2.0f;

    const glm::mat4& left = camera->leftEyeViewMatrix.get();
    const glm::mat4& right = camera->rightEyeViewMatrix.get();
    expectNear(mapPoint(left, glm::vec3(0.1f, 0.0f, 5.0f)), glm::vec3(0.0f));
    expectNear(mapPoint(right, glm::vec3(-0.1f, 0.0f, 5.0f)), glm::vec3(0.0f));
    expectNear(mapPoint(left, glm::vec3(0.0f, 0.0f, 3.0f)), glm::vec3(0.0f, 0.0f, -2.0f));
    expectNear(mapPoint(right, glm::vec3(0.0f, 0.0f, 3.0f)), glm::vec3(0.0f, 0.0f, -2.0f));
    EXPECT_FLOAT_EQ(left[2][0], -0.05f);
    EXPECT_FLOAT_EQ(right[2][0], 0.05f);

    // Without shear the eyes look in parallel: the same point lies off
    // centre by the eye offset in each.
    camera->convergenceShear = false;
    expectNear(mapPoint(camera->leftEyeViewMatrix.get(), glm::vec3(0.0f, 0.0f, 3.0f)),
               glm::vec3(-0.1f, 0.0f, -2.0f));
    expectNear(mapPoint(camera->rightEyeViewMatrix.get(), glm::vec3(0.0f, 0.0f, 3.0f)),
               glm::vec3(0.1f, 0.0f, -2.0f));
}

TEST_F(StereoCameraTest, StereoParametersChangeBothEyesAndOnlyThem) {
    engine.processFrame();
    camera->interocularDistance = 0.1f;
    const glm::vec3 position = camera->position.get();
    const glm::mat4 center = camera->centerViewMatrix.get();

    struct Step {
        const char* name;
        void (*apply)(StereoCamera&);
    };
    const Step steps[] = {
        {"eye distance", [](StereoCamera& c) { c.interocularDistance = 0.3f; }},
        {"convergence distance", [](StereoCamera& c) { c.convergencePlaneDistance = 4.0f; }},
        {"convergence shear", [](StereoCamera& c) { c.convergenceShear = false; }},
    };
    ViewChanges changes(*camera);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const glm::mat4 left = camera->leftEyeViewMatrix.get();
        const glm::mat4 right = camera->rightEyeViewMatrix.get();
        changes.reset();
        step.apply(*camera);
        EXPECT_EQ(changes.left, 1);
        EXPECT_EQ(changes.right, 1);
        EXPECT_EQ(changes.center, 0);
        EXPECT_NE(camera->leftEyeViewMatrix.get(), left);
        EXPECT_NE(camera->rightEyeViewMatrix.get(), right);
        EXPECT_EQ(camera->centerViewMatrix.get(), center);
        EXPECT_EQ(camera->position.get(), position);
    }
}

TEST_F(StereoCameraTest, MovingTheCameraMovesAllThreeViews) {
    engine.processFrame();
    camera->interocularDistance = 0.2f;
    ViewChanges changes(*camera);
    camera->transform()->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 5.0f));
    // The camera hears of it when the world matrix is written.
    EXPECT_EQ(changes.center, 0);
    engine.processFrame();
    EXPECT_EQ(changes.left, 1);
    EXPECT_EQ(changes.right, 1);
    EXPECT_EQ(changes.center, 1);
    expectNear(mapPoint(camera->leftEyeViewMatrix.get(), glm::vec3(1.1f, 0.0f, 5.0f)), glm::vec3(0.0f));
}

// Matrices written from outside stay until the camera moves or a stereo
// parameter changes.
TEST_F(StereoCameraTest, OutsideWritersKeepTheirViewsUntilTheNextUpdate) {
    engine.processFrame();
    const glm::mat4 written(2.0f);
    camera->leftEyeViewMatrix = written;
    camera->rightEyeViewMatrix = written;
    engine.processFrame();
    EXPECT_EQ(camera->leftEyeViewMatrix.get(), written);
    camera->interocularDistance = 0.2f;
    EXPECT_NE(camera->leftEyeViewMatrix.get(), written);
}

// The proxy camera as a viewer uses it: under the scene root, eye and centre
// views written from outside and the lens set from outside. Frames of the
// spatial aspect leave its identity transform as it is, so its own eye
// computation never replaces the written views.
TEST(StereoProxyCameraTest, KeepsTheWrittenViewsThroughEngineFramesAndProjectsWithItsLens) {
    Aurel::AspectEngine engine;
    engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
    auto root = std::make_unique<Aurel::Entity>();
    auto* proxy = root->addChildEntity(std::make_unique<Aurel::StereoProxyCamera>());
    engine.setRootEntity(std::move(root));

    const glm::mat4 left = glm::lookAt(glm::vec3(-0.1f, 1, 5), glm::vec3(-0.1f, 1, 0), glm::vec3(0, 1, 0));
    const glm::mat4 right = glm::lookAt(glm::vec3(0.1f, 1, 5), glm::vec3(0.1f, 1, 0), glm::vec3(0, 1, 0));
    const glm::mat4 center = glm::lookAt(glm::vec3(0, 1, 5), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
    proxy->leftEyeViewMatrix = left;
    proxy->rightEyeViewMatrix = right;
    proxy->centerViewMatrix = center;
    auto* lens = static_cast<Aurel::CameraLens*>(proxy->lens());
    ASSERT_NE(lens, nullptr);
    lens->setPerspectiveProjection(45.0f, 1.5f, 0.1f, 100.0f);

    for (int frame = 0; frame < 3; ++frame)
        engine.processFrame();
    EXPECT_EQ(proxy->leftEyeViewMatrix.get(), left);
    EXPECT_EQ(proxy->rightEyeViewMatrix.get(), right);
    EXPECT_EQ(proxy->centerViewMatrix.get(), center);
    const glm::mat4 expected = glm::perspectiveRH_ZO(glm::radians(45.0f), 1.5f, 100.0f, 0.1f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(lens->projectionMatrix.get()[c][r], expected[c][r], 1e-5f) << c << ", " << r;
}
