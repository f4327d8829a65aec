// Eric Dubois's anaglyph matrices ("A projection method to make anaglyphs",
// a least-squares fit in linear RGB, 2001, for red/cyan glasses; the fits for
// green/magenta and amber/blue glasses from his anaglyph page, 2009), row by
// row:
// output = left matrix * left colour + right matrix * right colour, both
// colours linear (sRGB decoded), the sum clamped to 0..1 and encoded again.
//
// This file is read by the C++ compiler and by glslc (the Dubois composition
// shader includes it), so that the numbers exist once: outside the C++ part
// it holds nothing but preprocessor lines.
#ifndef AUREL_DUBOIS_MATRICES_H
#define AUREL_DUBOIS_MATRICES_H

#define AUREL_DUBOIS_LEFT_ROW0 0.4561, 0.500484, 0.176381
#define AUREL_DUBOIS_LEFT_ROW1 -0.0400822, -0.0378246, -0.0157589
#define AUREL_DUBOIS_LEFT_ROW2 -0.0152161, -0.0205971, -0.00546856

#define AUREL_DUBOIS_RIGHT_ROW0 -0.0434706, -0.0879388, -0.00155529
#define AUREL_DUBOIS_RIGHT_ROW1 0.378476, 0.73364, -0.0184503
#define AUREL_DUBOIS_RIGHT_ROW2 -0.0721527, -0.112961, 1.2264

// Green filter on the left eye, magenta on the right.
#define AUREL_DUBOIS_GM_LEFT_ROW0 -0.062, -0.158, -0.039
#define AUREL_DUBOIS_GM_LEFT_ROW1 0.284, 0.668, 0.143
#define AUREL_DUBOIS_GM_LEFT_ROW2 -0.015, -0.027, 0.021

#define AUREL_DUBOIS_GM_RIGHT_ROW0 0.529, 0.705, 0.024
#define AUREL_DUBOIS_GM_RIGHT_ROW1 -0.016, -0.015, -0.065
#define AUREL_DUBOIS_GM_RIGHT_ROW2 0.009, 0.075, 0.937

// Amber filter on the left eye, blue on the right (ColorCode 3-D glasses).
#define AUREL_DUBOIS_AB_LEFT_ROW0 1.062, -0.205, 0.299
#define AUREL_DUBOIS_AB_LEFT_ROW1 -0.026, 0.908, 0.068
#define AUREL_DUBOIS_AB_LEFT_ROW2 -0.038, -0.173, 0.022

#define AUREL_DUBOIS_AB_RIGHT_ROW0 -0.016, -0.123, -0.017
#define AUREL_DUBOIS_AB_RIGHT_ROW1 0.006, 0.062, -0.017
#define AUREL_DUBOIS_AB_RIGHT_ROW2 0.094, 0.185, 0.911

#ifdef __cplusplus
#include <array>

namespace Aurel::Render {

// The same matrices row-major, for code that composes on the CPU and for tests.
inline constexpr std::array<float, 9> kDuboisLeft{AUREL_DUBOIS_LEFT_ROW0, AUREL_DUBOIS_LEFT_ROW1,
                                                  AUREL_DUBOIS_LEFT_ROW2};
inline constexpr std::array<float, 9> kDuboisRight{AUREL_DUBOIS_RIGHT_ROW0, AUREL_DUBOIS_RIGHT_ROW1,
                                                   AUREL_DUBOIS_RIGHT_ROW2};
inline constexpr std::array<float, 9> kDuboisGreenMagentaLeft{
    AUREL_DUBOIS_GM_LEFT_ROW0, AUREL_DUBOIS_GM_LEFT_ROW1, AUREL_DUBOIS_GM_LEFT_ROW2};
inline constexpr std::array<float, 9> kDuboisGreenMagentaRight{
    AUREL_DUBOIS_GM_RIGHT_ROW0, AUREL_DUBOIS_GM_RIGHT_ROW1, AUREL_DUBOIS_GM_RIGHT_ROW2};
inline constexpr std::array<float, 9> kDuboisAmberBlueLeft{
    AUREL_DUBOIS_AB_LEFT_ROW0, AUREL_DUBOIS_AB_LEFT_ROW1, AUREL_DUBOIS_AB_LEFT_ROW2};
inline constexpr std::array<float, 9> kDuboisAmberBlueRight{
    AUREL_DUBOIS_AB_RIGHT_ROW0, AUREL_DUBOIS_AB_RIGHT_ROW1, AUREL_DUBOIS_AB_RIGHT_ROW2};

} // namespace Aurel::Render
#endif

#endif
