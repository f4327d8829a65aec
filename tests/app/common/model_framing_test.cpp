/*
 * Checks that a camera framed on a model's bounding sphere shows the whole box, whatever its size,
 * place or the shape of the view. Each case runs the same chain: box to sphere, sphere and view
 * shape to framing, framing to camera. The box's corners are then projected through the resulting
 * matrices and compared with the clip planes and the view's edges.
 */
#include "common/model_framing.h"
#include "common/orbital_stereo_camera.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using all::BoundingSphere;

struct FramingCase {
    const char* name;
    glm::vec3 minimum;
    glm::vec3 maximum;
    float aspectRatio;
};

class ModelFramingTest : public testing::TestWithParam<FramingCase> {};

// Whatever the model's size and place, the framed camera sees all of its box
// between the clip planes, looks at its centre, and the box fills a good part
// of the view without leaving it.
TEST_P(ModelFramingTest, TheWholeBoxFillsTheViewBetweenTheClipPlanes) {
    const FramingCase& c = GetParam();
    all::OrbitalStereoCamera camera;
    // The aspect ratio is set before framing because frameModel takes it as input, and the
    // projection is rebuilt to match it.
    camera.aspectRatio = c.aspectRatio;
    camera.updateProjectionMatrix();
    const BoundingSphere sphere = all::boundingSphereOfBox(c.minimum, c.maximum);
    const all::ModelFraming framing = all::frameModel(sphere, camera.fieldOfView, camera.aspectRatio);
    all::applyFraming(camera, framing);

    EXPECT_EQ(camera.target, sphere.center);
    EXPECT_FLOAT_EQ(camera.focusPlane, framing.distance) << "the centre sits at the screen plane";
    EXPECT_FLOAT_EQ(camera.eyeDisparity, framing.distance / 30.0f);

    // After division by w the view spans -1 to 1 on both axes, so a centred target lands at 0, 0.
    const glm::vec4 centre =
        camera.projectionMatrix * camera.centerViewMatrix * glm::vec4(sphere.center, 1.0f);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-3f);

    float largestExtent = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number pick the side on each axis: corner 5 is binary 101, so
        // maximum x, minimum y, maximum z.
        const glm::vec3 point((corner & 1) ? c.maximum.x : c.minimum.x,
                              (corner & 2) ? c.maximum.y : c.minimum.y,
                              (corner & 4) ? c.maximum.z : c.minimum.z);
        for (const glm::mat4& view :
             {camera.leftViewMatrix, camera.centerViewMatrix, camera.rightViewMatrix}) {
            // View space looks along negative z, so a visible point has z between -farPlane and
            // -nearPlane. Both eyes are tested too, since each has its own view matrix.
            const glm::vec4 eye = view * glm::vec4(point, 1.0f);
            EXPECT_LT(eye.z, -camera.nearPlane) << "corner " << corner << " in front of the near plane";
            EXPECT_GT(eye.z, -camera.farPlane) << "corner " << corner << " before the far plane";
        }
        const glm::vec4 clip = camera.projectionMatrix * camera.centerViewMatrix * glm::vec4(point, 1.0f);
        const float x = clip.x / clip.w;
        const float y = clip.y / clip.w;
        EXPECT_LE(std::abs(x), 1.0f) << "corner " << corner << " inside the view";
        EXPECT_LE(std::abs(y), 1.0f) << "corner " << corner << " inside the view";
        largestExtent = std::max({largestExtent, std::abs(x), std::abs(y)});
    }
    // A box shrunk to a point projects to the centre alone and has no extent to measure, so the
    // lower bound is skipped for it.
    if (c.minimum != c.maximum) {
        EXPECT_GT(largestExtent, 0.4f) << "the model fills a good part of the view";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ModelFramingTest,
    testing::Values(FramingCase{"thousand_units", {-500, -500, -20}, {500, 500, 20}, 16.0f / 9.0f},
                    FramingCase{
                        "hundredth_of_a_unit", {-0.005f, -0.005f, 0}, {0.005f, 0.005f, 0}, 16.0f / 9.0f},
                    FramingCase{"far_from_the_origin", {9990, -3, 4990}, {10010, 3, 5010}, 1.0f},
                    FramingCase{"narrow_view", {-1, -1, -1}, {1, 1, 1}, 0.5f},
                    // A single point still gets a usable camera.
                    FramingCase{"a_point", {2, 2, 2}, {2, 2, 2}, 1.0f}),
    [](const testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

} // namespace
