// The showroom's image-based light for Duoscope_Vulkan, baked from
// environment() into three DDS files of the scene folder:
//   environment_irradiance.dds  64 × 32 RGBA16F, one level: cosine-weighted
//                               irradiance divided by π, so that a Lambertian
//                               surface sends albedo × texel
//   environment_specular.dds    512 × 256 RGBA16F, 6 levels: level m is the
//                               environment prefiltered with GGX for perceptual
//                               roughness m / 5 (α = roughness², N = V = R);
//                               level 0 is the sharp environment, also the sky
//   environment_brdf.dds        128 × 128 RG16F: the split-sum scale and bias of
//                               F0 at u = N·V, v = roughness
// All three are equirectangular in the layout of equirectangular_map.h.
#pragma once

#include "equirectangular_map.h"
#include "output.h"

#include <vector>

namespace assetgen {

constexpr int kIrradianceWidth = 64, kIrradianceHeight = 32;
constexpr int kSpecularWidth = 512, kSpecularHeight = 256, kSpecularLevels = 6;
constexpr int kBrdfTableSize = 128;

// Cosine-weighted irradiance over π of every texel direction of a
// width × height map, summed over every texel of `source`.
FloatImage bakeIrradiance(const FloatImage& source, int width, int height);

// `sharp` and the GGX-prefiltered levels 1 .. levels - 1 below it, each half
// the size of the one above; level m for roughness m / (levels - 1).
std::vector<FloatImage> bakeSpecular(const FloatImage& sharp, int levels);

// The split-sum table (two channels: scale, bias) of size × size texels, with
// texel (x, y) at N·V = (x + 0.5) / size and roughness (y + 0.5) / size.
FloatImage bakeBrdfTable(int size);

// The split-sum terms for one N·V and perceptual roughness (Smith-GGX,
// k = α / 2, Schlick's Fresnel), from `samples` GGX-distributed half vectors.
void splitSumTerms(float nDotV, float roughness, int samples, float& scale, float& bias);

// Writes the three files (those `out` wants).
bool writeLightMaps(const Output& out);

} // namespace assetgen
