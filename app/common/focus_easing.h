#pragma once

#include <cmath>

namespace all {

// How quickly a focus plane that follows the surface under the cursor
// settles: after this long it has gone about 63 % of the way, after a second
// about 96 %. Quick enough to follow the eye's attention, slow enough that a
// pointer passing over an edge does not make the depth jump.
inline constexpr float kFocusTimeConstant = 0.3f;

// One frame's step of an exponential approach from `current` to `target`,
// `seconds` after the last: the same path whatever the frame rate.
inline float easeTowards(float current, float target, float seconds,
                         float timeConstant = kFocusTimeConstant) {
    if (!(seconds > 0.0f))
        return current;
    return target + (current - target) * std::exp(-seconds / timeConstant);
}

} // namespace all
