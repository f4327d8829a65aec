#include "Aurel/core/aspect_engine.h"
#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/cameras/clip_depth.h"
#include "Aurel/core/entity.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/cameras/stereo_camera.h"
#include "Aurel/spatial/transform.h"
#include "picking_application_layer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>

using Aurel::BoundingSphere;
using Aurel::BoundingVolume;
using Aurel::Entity;
using Aurel::RayHit;

namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;

// Two balls of radius 0.5 at x = -1 and x = +1 on the plane z = 0. The
// camera's eyes sit at x = -1 and x = +1, ten units in front, looking
// straight down -z, so each eye sees "its" ball in the middle of its image;
// the centre view, at x = 0, looks between them.
class PickingLayerTest : public testing::Test {
protected:
    PickingLayerTest() {
        spatial = engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
        auto root = std::make_unique<Entity>();
        leftBall = addBall(root.get(), -1.0f);
        rightBall = addBall(root.get(), +1.0f);

        auto cursorEntity = std::make_unique<Entity>();
        cursor = cursorEntity->addComponent(std::make_unique<Aurel::SrtTransform>());
        root->addChildEntity(std::move(cursorEntity));

        auto cameraEntity = std::make_unique<Aurel::StereoCamera>();
        camera = cameraEntity.get();
        // The camera comes with its lens.
        lens = dynamic_cast<Aurel::CameraLens*>(camera->lens());
        lens->setPerspectiveProjection(45.0f, 2.0f, kNear, kFar);
        root->addChildEntity(std::move(cameraEntity));

        engine.setRootEntity(std::move(root));
        engine.processFrame();
        // Written as the viewer does: copied in from its own stereo camera
        // once the engine camera is in the scene.
        camera->leftEyeViewMatrix = eyeAt(-1.0f);
        camera->rightEyeViewMatrix = eyeAt(+1.0f);
        camera->centerViewMatrix = eyeAt(0.0f);
        layer = std::make_unique<PickingApplicationLayer>(cursor, spatial, nullptr, camera);
    }

    static glm::mat4 eyeAt(float x) {
        return glm::lookAt(glm::vec3(x, 0, 10), glm::vec3(x, 0, 0), glm::vec3(0, 1, 0));
    }

    static BoundingVolume* addBall(Entity* parent, float x) {
        Entity* entity = parent->addChildEntity(std::make_unique<Entity>());
        auto* transform = entity->addComponent(std::make_unique<Aurel::Transform>());
        transform->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0));
        auto* volume = entity->addComponent(std::make_unique<BoundingVolume>());
        volume->localBoundingSphere = BoundingSphere{glm::vec3(0.0f), 0.5f};
        return volume;
    }

    // Where `world` lands in normalised device coordinates of the centre view.
    glm::vec3 centreNdc(const glm::vec3& world) const {
        const glm::vec4 clip =
            lens->projectionMatrix.get() * camera->centerViewMatrix.get() * glm::vec4(world, 1);
        return glm::vec3(clip) / clip.w;
    }

    Aurel::AspectEngine engine;
    Aurel::SpatialAspect* spatial = nullptr;
    BoundingVolume* leftBall = nullptr;
    BoundingVolume* rightBall = nullptr;
    Aurel::SrtTransform* cursor = nullptr;
    Aurel::StereoCamera* camera = nullptr;
    Aurel::CameraLens* lens = nullptr;
    std::unique_ptr<PickingApplicationLayer> layer;
    const glm::vec2 window{400.0f, 200.0f};
};

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

// Side by side, the mouse over the middle of each half points at the ball in
// front of that half's eye. Cast through the centre view over the whole
// window (what the single-image outputs do), the same points miss both.
TEST_F(PickingLayerTest, SideBySideMatchesTheMouseAgainstTheEyeImageItIsOver) {
    layer->setViewLayout(all::StereoViewLayout::SideBySide);
    layer->placeCursor({100, 100}, window);
    expectNear(cursor->translation.get(), {-1.0f, 0.0f, 0.5f});
    EXPECT_EQ(cursor->scale.get(), glm::vec3(1.0f)); // 8.5 world units away: full size

    layer->placeCursor({300, 100}, window);
    expectNear(cursor->translation.get(), {1.0f, 0.0f, 0.5f});

    layer->setViewLayout(all::StereoViewLayout::Centre);
    layer->placeCursor({300, 100}, window);
    EXPECT_EQ(cursor->scale.get(), glm::vec3(PickingApplicationLayer::kParkedScale));
}

// Nothing under the mouse: the cursor goes to the point of the far plane
// under it, at scale 10.
TEST_F(PickingLayerTest, AMissParksTheCursorOnTheFarPlaneUnderTheMouse) {
    const glm::vec2 mouse{50, 20};
    layer->placeCursor(mouse, window);
    EXPECT_EQ(cursor->scale.get(), glm::vec3(10.0f));
    const glm::vec3 ndc = centreNdc(cursor->translation.get());
    EXPECT_NEAR(ndc.x, mouse.x / window.x * 2 - 1, 1e-3f);
    EXPECT_NEAR(ndc.y, (window.y - mouse.y) / window.y * 2 - 1, 1e-3f);
    EXPECT_NEAR(ndc.z, Aurel::kFarClipDepth, 1e-3f);
}

// On the window's border, and outside it, nothing is cast; the far point is
// still computed from the coordinates.
TEST_F(PickingLayerTest, APointOnTheBorderOrOutsideCastsNothing) {
    for (const glm::vec2 mouse : {glm::vec2(0, 100), glm::vec2(-30, 100), glm::vec2(200, 200)}) {
        layer->placeCursor(mouse, window);
        EXPECT_EQ(cursor->scale.get(), glm::vec3(10.0f)) << mouse.x << ", " << mouse.y;
        EXPECT_NEAR(centreNdc(cursor->translation.get()).x, mouse.x / window.x * 2 - 1, 1e-3f);
    }
}

TEST_F(PickingLayerTest, TheCursorSwitchHidesTheCursorAndStopsPicking) {
    layer->placeCursor({300, 100}, window);
    layer->setCursorShown(false);
    EXPECT_FALSE(layer->pickingEnabled);
    EXPECT_EQ(cursor->scale.get(), glm::vec3(0.0f));
    layer->onFrame(); // disabled: leaves the hidden cursor alone
    EXPECT_EQ(cursor->scale.get(), glm::vec3(0.0f));
    layer->setCursorShown(true);
    EXPECT_TRUE(layer->pickingEnabled);
}

// The real path: the layer reads the mouse from the window system.
TEST_F(PickingLayerTest, OnFrameFollowsTheMouseOverTheWindow) {
    QWindow view;
    // Away from the screen's edge, so that a point left of the window is on the screen.
    view.setGeometry(200, 200, 400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PickingApplicationLayer windowLayer(cursor, spatial, &view, camera);
    windowLayer.setViewLayout(all::StereoViewLayout::SideBySide);

    const QPoint overLeftBall = view.mapToGlobal(QPoint(view.width() / 4, view.height() / 2));
    QCursor::setPos(overLeftBall);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == overLeftBall; }));
    windowLayer.onFrame();
    expectNear(cursor->translation.get(), {-1.0f, 0.0f, 0.5f}, 0.05f);

    const QPoint outside = view.mapToGlobal(QPoint(-20, view.height() / 2));
    QCursor::setPos(outside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == outside; }));
    windowLayer.onFrame();
    EXPECT_EQ(cursor->scale.get(), glm::vec3(10.0f));
}

TEST(NearestHit, TheFirstOfEqualDistancesWinsAndALaterOneOnlyWhenStrictlyNearer) {
    std::vector<RayHit> hits(4);
    hits[0].distance = 0.5f;
    hits[1].distance = 0.25f;
    hits[2].distance = 0.25f;
    hits[3].distance = 0.75f;
    EXPECT_EQ(nearestHit(hits), &hits[1]);
    EXPECT_EQ(nearestHit({}), nullptr);
}

TEST(CursorScale, GrowsWithTheHitDistanceUpToFullSize) {
    const std::pair<float, float> cases[] = {{0.0f, 0.01f}, {0.0005f, 0.01f}, {0.05f, 0.5f},
                                             {0.1f, 1.0f},  {0.5f, 1.0f},     {8.5f, 1.0f}};
    for (const auto& [distance, scale] : cases)
        EXPECT_NEAR(cursorScaleForHitDistance(distance), scale, 1e-6f) << distance;
}
