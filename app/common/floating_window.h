#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// The floating window: when something in front of the screen plane touches
// the left or right edge of the view, the window's frame would stand behind
// it and cut it, which the eyes read as a contradiction. A black band at
// that edge of one eye's image (the left eye's left edge, the right eye's
// right edge), as wide as the object's parallax, brings the frame forward
// to the object's depth.

// How far the right eye's image of `point` lies left of the left eye's
// image, as a share of the view's width: the band the point asks for. 0 for
// a point on or behind the screen plane, and for one behind either eye.
float crossedParallaxShare(const glm::mat4& leftViewProjection, const glm::mat4& rightViewProjection,
                           glm::vec3 point);

// Rows of the view's edges at which the bands are decided, each frame.
inline constexpr int kFloatingWindowEdgeSamples = 9;
// The widest band: half of an eye's image. A point whose parallax is wider
// sits about halfway between the eyes and the screen or closer.
inline constexpr float kFloatingWindowMaximumBand = 0.5f;
