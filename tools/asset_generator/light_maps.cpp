#include "light_maps.h"

#include "dds_writer.h"
#include "environment.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Half vectors per specular texel and per BRDF table entry. Every texel uses
// the same fixed sequence, so the files are the same on every run.
constexpr int kSpecularSamples = 256;
constexpr int kBrdfSamples = 1024;

float radicalInverse(uint32_t bits) {
    bits = (bits << 16) | (bits >> 16);
    bits = ((bits & 0x55555555u) << 1) | ((bits & 0xaaaaaaaau) >> 1);
    bits = ((bits & 0x33333333u) << 2) | ((bits & 0xccccccccu) >> 2);
    bits = ((bits & 0x0f0f0f0fu) << 4) | ((bits & 0xf0f0f0f0u) >> 4);
    bits = ((bits & 0x00ff00ffu) << 8) | ((bits & 0xff00ff00u) >> 8);
    return float(bits) * 2.3283064365386963e-10f;
}

// A half vector around +z distributed as GGX's normal distribution for α,
// from point i of an n-point Hammersley set.
struct HalfVector {
    float cosTheta, sinTheta, cosPhi, sinPhi;
};

HalfVector ggxHalfVector(int i, int n, float alpha) {
    const float phi = float(2 * kPi) * float(i) / float(n);
    const float e = radicalInverse(uint32_t(i));
    const float cosTheta = std::sqrt((1 - e) / (1 + (alpha * alpha - 1) * e));
    return {cosTheta, std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta)), std::cos(phi), std::sin(phi)};
}

float ggxDistribution(float nDotH, float alpha) {
    const float a2 = alpha * alpha, d = nDotH * nDotH * (a2 - 1) + 1;
    return a2 / (float(kPi) * d * d);
}

// The prefilter's source: the sharp map and its halvings down to one row.
class Pyramid {
public:
    explicit Pyramid(const FloatImage& sharp) {
        levels.push_back(sharp);
        while (levels.back().height > 1)
            levels.push_back(halved(levels.back()));
    }

    Vec3 sample(Vec3 direction, float lod) const {
        lod = std::clamp(lod, 0.0f, float(levels.size() - 1));
        const int lower = std::min(int(lod), int(levels.size()) - 1),
                  upper = std::min(lower + 1, int(levels.size()) - 1);
        const EnvironmentCoordinate c = environmentCoordinate(direction);
        const Vec3 a = sampleBilinear(levels[size_t(lower)], c);
        return lower == upper ? a : lerp(a, sampleBilinear(levels[size_t(upper)], c), lod - float(lower));
    }

    const FloatImage& level(size_t index) const { return levels[index]; }

private:
    std::vector<FloatImage> levels;
};

// One GGX-prefiltered level with N = V = R. Each sample reads the source level
// whose texels cover about the solid angle the sample stands for (filtered
// importance sampling), so a few hundred samples give a smooth result.
FloatImage prefilter(const Pyramid& source, int width, int height, float roughness) {
    const float alpha = roughness * roughness;
    const FloatImage& sharp = source.level(0);
    const double sharpTexel = 4 * kPi / (double(sharp.width) * sharp.height);
    struct Sample {
        HalfVector h;
        float lod;
    };
    std::vector<Sample> samples;
    for (int i = 0; i < kSpecularSamples; ++i) {
        const HalfVector h = ggxHalfVector(i, kSpecularSamples, alpha);
        if (2 * h.cosTheta * h.cosTheta - 1 <= 0)
            continue; // the reflected direction lies below the surface
        // With N = V the density of the reflected direction is D / 4.
        const double pdf = ggxDistribution(h.cosTheta, alpha) / 4;
        const double sampleAngle = 1 / (kSpecularSamples * pdf);
        samples.push_back({h, std::max(0.0f, float(0.5 * std::log2(sampleAngle / sharpTexel) + 1))});
    }

    FloatImage out(width, height);
    parallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const Vec3 n = texelDirection(width, height, x, y);
            const Vec3 t = normalize(cross(std::abs(n.y) < 0.999f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, n));
            const Vec3 b = cross(n, t);
            Vec3 sum;
            float weight = 0;
            for (const Sample& s : samples) {
                const Vec3 h =
                    t * (s.h.sinTheta * s.h.cosPhi) + b * (s.h.sinTheta * s.h.sinPhi) + n * s.h.cosTheta;
                const float nDotL = 2 * s.h.cosTheta * s.h.cosTheta - 1;
                const Vec3 l = h * (2 * s.h.cosTheta) - n;
                sum = sum + source.sample(l, s.lod) * nDotL;
                weight += nDotL;
            }
            float* texel = out.at(x, y);
            texel[0] = sum.x / weight;
            texel[1] = sum.y / weight;
            texel[2] = sum.z / weight;
            texel[3] = 1.0f;
        }
    });
    return out;
}

} // namespace

FloatImage bakeIrradiance(const FloatImage& source, int width, int height) {
    struct SourceTexel {
        Vec3 direction, radiance;
        float solidAngle;
    };
    std::vector<SourceTexel> texels;
    texels.reserve(size_t(source.width) * source.height);
    for (int y = 0; y < source.height; ++y) {
        const float solidAngle = float(texelSolidAngle(source.width, source.height, y));
        for (int x = 0; x < source.width; ++x) {
            const float* t = source.at(x, y);
            texels.push_back(
                {texelDirection(source.width, source.height, x, y), {t[0], t[1], t[2]}, solidAngle});
        }
    }
    FloatImage out(width, height);
    parallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const Vec3 n = texelDirection(width, height, x, y);
            double r = 0, g = 0, b = 0, weight = 0;
            for (const SourceTexel& s : texels) {
                const float w = dot(n, s.direction) * s.solidAngle;
                if (w <= 0)
                    continue;
                r += double(w * s.radiance.x);
                g += double(w * s.radiance.y);
                b += double(w * s.radiance.z);
                weight += double(w);
            }
            // The cosine lobe integrates to π; dividing by the sum of the
            // weights instead removes what the discrete sum adds or misses.
            float* texel = out.at(x, y);
            texel[0] = float(r / weight);
            texel[1] = float(g / weight);
            texel[2] = float(b / weight);
            texel[3] = 1.0f;
        }
    });
    return out;
}

std::vector<FloatImage> bakeSpecular(const FloatImage& sharp, int levels) {
    const Pyramid source(sharp);
    std::vector<FloatImage> out{sharp};
    for (int m = 1; m < levels; ++m)
        out.push_back(prefilter(source, std::max(1, sharp.width >> m), std::max(1, sharp.height >> m),
                                float(m) / float(levels - 1)));
    return out;
}

void splitSumTerms(float nDotV, float roughness, int samples, float& scale, float& bias) {
    const float alpha = roughness * roughness, k = alpha / 2;
    const Vec3 v{std::sqrt(std::max(0.0f, 1 - nDotV * nDotV)), 0, nDotV};
    const auto g1 = [k](float x) { return x / (x * (1 - k) + k); };
    double a = 0, b = 0;
    for (int i = 0; i < samples; ++i) {
        const HalfVector hv = ggxHalfVector(i, samples, alpha);
        const Vec3 h{hv.sinTheta * hv.cosPhi, hv.sinTheta * hv.sinPhi, hv.cosTheta};
        const float vDotH = dot(v, h);
        const float nDotL = 2 * vDotH * h.z - nDotV;
        if (nDotL <= 0 || vDotH <= 0)
            continue;
        // The BRDF over the half vector's density, times N·L: G · V·H / (N·H · N·V).
        const float visibility = g1(nDotV) * g1(nDotL) * vDotH / (h.z * nDotV);
        const float fresnel = std::pow(1 - vDotH, 5.0f);
        a += double((1 - fresnel) * visibility);
        b += double(fresnel * visibility);
    }
    scale = float(a / samples);
    bias = float(b / samples);
}

FloatImage bakeBrdfTable(int size) {
    FloatImage out(size, size, 2);
    parallelRows(size, [&](int y) {
        for (int x = 0; x < size; ++x) {
            float* texel = out.at(x, y);
            splitSumTerms((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size), kBrdfSamples,
                          texel[0], texel[1]);
        }
    });
    return out;
}

bool writeLightMaps(const Output& out) {
    const auto write = [&out](const char* name, DdsFormat format, const std::vector<FloatImage>& levels) {
        const std::vector<unsigned char> bytes = encodeDds(format, levels);
        return !bytes.empty() && out.file(name, bytes);
    };
    bool ok = true;
    const bool irradiance = out.wants("environment_irradiance.dds"),
               specular = out.wants("environment_specular.dds");
    if (irradiance || specular) {
        const FloatImage sharp = renderEnvironment(environment, kSpecularWidth, kSpecularHeight);
        // A quarter of the sharp map in each direction still resolves the sun
        // and the soft boxes far finer than the cosine lobe needs.
        if (irradiance)
            ok &= write("environment_irradiance.dds", DdsFormat::R16G16B16A16Float,
                        {bakeIrradiance(halved(halved(sharp)), kIrradianceWidth, kIrradianceHeight)});
        if (specular)
            ok &= write("environment_specular.dds", DdsFormat::R16G16B16A16Float,
                        bakeSpecular(sharp, kSpecularLevels));
    }
    if (out.wants("environment_brdf.dds"))
        ok &= write("environment_brdf.dds", DdsFormat::R16G16Float, {bakeBrdfTable(kBrdfTableSize)});
    return ok;
}

} // namespace assetgen
