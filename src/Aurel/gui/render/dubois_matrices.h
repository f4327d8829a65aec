// Eric Dubois's red/cyan anaglyph matrices ("A projection method to make
// anaglyphs", a least-squares fit in linear RGB, 2001), row by row:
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

#ifdef __cplusplus
#include <array>

namespace Aurel::Render {

// The same matrices row-major, for code that composes on the CPU and for tests.
inline constexpr std::array<float, 9> kDuboisLeft{AUREL_DUBOIS_LEFT_ROW0, AUREL_DUBOIS_LEFT_ROW1,
                                                  AUREL_DUBOIS_LEFT_ROW2};
inline constexpr std::array<float, 9> kDuboisRight{AUREL_DUBOIS_RIGHT_ROW0, AUREL_DUBOIS_RIGHT_ROW1,
                                                   AUREL_DUBOIS_RIGHT_ROW2};

} // namespace Aurel::Render
#endif

#endif
