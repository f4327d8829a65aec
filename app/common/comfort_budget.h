#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace all {

class StereoCamera;

// How far the two eyes' images of one point may lie apart on the screen, as a
// share of the view's width. Parallax beyond what the eyes fuse without
// strain is what makes stereo tiring: the vergence-accommodation conflict
// grows with it (Lambooij, IJsselsteijn, Fortuin and Heynderickx, "Visual
// discomfort and visual fatigue of stereoscopic displays: a review", Journal
// of Imaging Science and Technology 53(3), 2009, who sum up the common
// limit as about one degree of visual angle). Shibata, Kim, Hoffman and Banks
// ("The zone of comfort: predicting visual discomfort with stereo displays",
// Journal of Vision 11(8):11, 2011) found the zone asymmetric at desktop and
// television distances: content in front of the screen becomes uncomfortable
// sooner than content behind it. One degree at a desktop distance of about
// 65 cm is about 1.1 cm, some 2 % of a 55 to 60 cm wide monitor; so 2 %
// behind the screen and half of that in front of it.
struct ComfortBudget {
    float front = 0.01f;
    float behind = 0.02f;
};

// An axis-aligned box in world coordinates: what the scene occupies.
struct SceneBox {
    glm::vec3 minimum{0.0f};
    glm::vec3 maximum{0.0f};
};

// Distances in front of the camera, along its viewing direction.
struct DepthRange {
    float nearest = 0.0f;
    float farthest = 0.0f;
};

enum class Eye { Left, Right };

// World to clip space for one eye of the camera with `eyeDisparity` in
// place of its own, convergence shift included: what the renderer would draw
// that eye with (whether it shears the eye view or shifts the projection).
glm::mat4 eyeClipMatrix(const StereoCamera& camera, Eye eye, float eyeDisparity);

// The distance of `world` in front of the camera, along its viewing direction.
float viewDepth(const StereoCamera& camera, glm::vec3 world);

// The screen parallax of a point at `depth` with `eyeDisparity`: the right
// eye's image minus the left eye's, as a share of the view's width. Positive
// behind the focus plane, negative in front of it.
float screenParallax(const StereoCamera& camera, float eyeDisparity, float depth);

// The depths of the part of `box` that either eye sees at `eyeDisparity`,
// exactly: the nearest and farthest points of the box inside each eye's view
// volume are corners of their intersection. Nothing when neither eye sees
// any of it.
std::optional<DepthRange> depthRangeInView(const StereoCamera& camera, const SceneBox& box,
                                           float eyeDisparity);

// The largest eye disparity at which every depth of `range` stays within
// `budget`, for the camera's focus plane and projection.
float comfortableDisparity(const StereoCamera& camera, const DepthRange& range,
                           const ComfortBudget& budget = {});

// The disparity the camera may use for `box` when the user asks for
// `requested`: `requested` itself, or less when the parallax of what the
// eyes see would exceed `budget`. Eyes closer together see a little more of
// a nearby box, so the limit is taken again until what the eyes see at it
// stays within the budget.
float limitDisparity(const StereoCamera& camera, const SceneBox& box, float requested,
                     const ComfortBudget& budget = {});

} // namespace all
