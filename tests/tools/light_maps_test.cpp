// The showroom's image-based light: the three maps of the scene folder read
// back through the engine's DDS reader and checked against integrals computed
// here in other ways (uniform quadrature over the sphere or the hemisphere in
// place of the generator's importance sampling and texel sums).
#include "Aurel/formats/dds_reader.h"
#include "dds_writer.h"
#include "environment.h"
#include "equirectangular_map.h"
#include "light_maps.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using assetgen::Vec3;

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kRgba16Float = 97; // Vulkan's numbers, as the reader gives them
constexpr uint32_t kRg16Float = 83;

// IEEE half to float, written out from the bit layout.
float fromHalf(uint16_t h) {
    const int exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0)
        return sign * std::ldexp(float(mantissa), -24);
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
}

// A map of the scene folder, read as the viewer reads it.
struct Map {
    Aurel::TextureImage image;
    int channels = 4;

    // Channel c of texel (x, y) of mip level `level`.
    float texel(uint32_t level, int x, int y, int c) const {
        size_t offset = 0;
        for (uint32_t k = 0; k < level; ++k)
            offset += size_t(std::max(1u, image.width >> k)) * std::max(1u, image.height >> k);
        const size_t width = std::max(1u, image.width >> level);
        uint16_t half;
        std::memcpy(&half, image.data.data() + ((offset + size_t(y) * width + size_t(x)) * channels + c) * 2,
                    2);
        return fromHalf(half);
    }
    Vec3 rgb(uint32_t level, int x, int y) const {
        return {texel(level, x, y, 0), texel(level, x, y, 1), texel(level, x, y, 2)};
    }
};

std::optional<Map> readMap(const std::string& name, int channels) {
    std::ifstream file(fs::path(DUOSCOPE_SCENE_DIR) / name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string error;
    auto image = Aurel::readDds(bytes, &error);
    if (!image) {
        ADD_FAILURE() << name << ": " << error;
        return std::nullopt;
    }
    return Map{std::move(*image), channels};
}

void expectNear(Vec3 actual, Vec3 expected, float relative, const std::string& where) {
    const auto near = [&](float a, float e) {
        return std::abs(a - e) <= relative * std::max(std::abs(e), 0.05f);
    };
    EXPECT_TRUE(near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.z, expected.z))
        << where << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") against (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

// Midpoint quadrature over n × 2n cells of equal area (uniform in cos θ and φ)
// of the whole sphere, or of the upper hemisphere around +z.
template <typename Integrand>
double integrateSphere(int n, bool hemisphere, Integrand f) {
    const int rings = n, sectors = 2 * n;
    const double lowest = hemisphere ? 0.0 : -1.0;
    const double cell = (1 - lowest) / rings * (2 * kPi / sectors);
    double sum = 0;
    for (int i = 0; i < rings; ++i) {
        const double z = lowest + (i + 0.5) * (1 - lowest) / rings, s = std::sqrt(1 - z * z);
        for (int j = 0; j < sectors; ++j) {
            const double phi = (j + 0.5) * 2 * kPi / sectors;
            sum += f(Vec3{float(s * std::cos(phi)), float(s * std::sin(phi)), float(z)});
        }
    }
    return sum * cell;
}

} // namespace

TEST(LightMapFiles, ReadBackWithTheirSizesFormatsAndLevels) {
    struct Expected {
        const char* name;
        uint32_t width, height, levels, format;
        int channels;
    };
    for (const Expected& e : {Expected{"environment_irradiance.dds", 64, 32, 1, kRgba16Float, 4},
                              Expected{"environment_specular.dds", 512, 256, 6, kRgba16Float, 4},
                              Expected{"environment_brdf.dds", 128, 128, 1, kRg16Float, 2}}) {
        SCOPED_TRACE(e.name);
        const auto map = readMap(e.name, e.channels);
        ASSERT_TRUE(map);
        const Aurel::TextureImage& image = map->image;
        EXPECT_EQ(image.width, e.width);
        EXPECT_EQ(image.height, e.height);
        EXPECT_EQ(image.mipLevels, e.levels);
        EXPECT_EQ(uint32_t(image.format), e.format);
        EXPECT_EQ(image.depth, 1u);
        EXPECT_EQ(image.arrayLayers, 1u);
        EXPECT_FALSE(image.cubeMap);
        size_t texels = 0;
        for (uint32_t k = 0; k < e.levels; ++k)
            texels += size_t(e.width >> k) * (e.height >> k);
        EXPECT_EQ(image.data.size(), texels * e.channels * 2);
        // Every texel a finite, non-negative number.
        for (size_t i = 0; i < image.data.size() / 2; ++i) {
            uint16_t half;
            std::memcpy(&half, image.data.data() + 2 * i, 2);
            const float value = fromHalf(half);
            ASSERT_TRUE(std::isfinite(value) && value >= 0) << "value " << i << " is " << value;
        }
    }
}

TEST(EnvironmentCoordinate, KnownDirectionsAndTheWayBack) {
    struct Case {
        Vec3 direction;
        float u, v;
    };
    for (const Case& c :
         {Case{{0, 0, -1}, 0.5f, 0.5f}, Case{{1, 0, 0}, 0.75f, 0.5f}, Case{{-1, 0, 0}, 0.25f, 0.5f},
          Case{{0, 1, 0}, 0.5f, 0.0f}, Case{{0, -1, 0}, 0.5f, 1.0f}, Case{{0, 1, -1}, 0.5f, 0.25f},
          Case{{1, -1, 0}, 0.75f, 0.75f}, Case{{0.001f, 0, 1}, 1.0f, 0.5f},
          Case{{-0.001f, 0, 1}, 0.0f, 0.5f}}) {
        const auto coordinate = assetgen::environmentCoordinate(c.direction);
        EXPECT_NEAR(coordinate.u, c.u, 2e-4)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
        EXPECT_NEAR(coordinate.v, c.v, 2e-4)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
    }
    for (int i = 0; i < 200; ++i) {
        const Vec3 d = assetgen::normalize({std::sin(i * 1.3f), std::cos(i * 0.7f), std::sin(i * 2.9f + 1)});
        const Vec3 back = assetgen::environmentDirection(assetgen::environmentCoordinate(d));
        EXPECT_NEAR(assetgen::dot(back, d), 1.0f, 1e-5) << i;
    }
}

// Level 0 is the environment itself at every texel centre (the sky as seen
// behind the model): spots on the sun, a soft box, the horizon and the ground.
TEST(SpecularMap, SharpLevelIsTheEnvironmentAtTexelCentres) {
    const auto map = readMap("environment_specular.dds", 4);
    ASSERT_TRUE(map);
    const int width = 512, height = 256;
    const Vec3 sun = assetgen::normalize({-0.45f, 0.62f, 0.64f});
    const auto sunCoordinate = assetgen::environmentCoordinate(sun);
    const int sunX = int(sunCoordinate.u * width), sunY = int(sunCoordinate.v * height);
    struct Texel {
        int x, y;
    };
    for (const Texel& t :
         {Texel{sunX, sunY}, Texel{sunX + 2, sunY - 1}, Texel{0, 0}, Texel{511, 255}, Texel{256, 40},
          Texel{300, 127}, Texel{300, 128}, Texel{17, 200}, Texel{400, 90}}) {
        const Vec3 expected = assetgen::environment(assetgen::texelDirection(width, height, t.x, t.y));
        expectNear(map->rgb(0, t.x, t.y), expected, 2e-3f,
                   "texel " + std::to_string(t.x) + ", " + std::to_string(t.y));
    }
}

// Irradiance over π: (1/π) ∫ L(ω) max(0, n·ω) dω of the environment, here by
// a fine quadrature over the whole sphere.
TEST(IrradianceMap, MatchesTheCosineIntegralOfTheEnvironment) {
    const auto map = readMap("environment_irradiance.dds", 4);
    ASSERT_TRUE(map);
    struct Texel {
        int x, y;
    };
    for (const Texel& t :
         {Texel{32, 0}, Texel{10, 8}, Texel{50, 15}, Texel{0, 16}, Texel{25, 24}, Texel{40, 31}}) {
        const Vec3 n = assetgen::texelDirection(64, 32, t.x, t.y);
        Vec3 expected;
        for (int c = 0; c < 3; ++c)
            (&expected.x)[c] = float(integrateSphere(512, false,
                                                     [&](Vec3 w) {
                                                         const float cosine = assetgen::dot(n, w);
                                                         if (cosine <= 0)
                                                             return 0.0;
                                                         const Vec3 l = assetgen::environment(w);
                                                         return double((&l.x)[c] * cosine);
                                                     }) /
                                     kPi);
        expectNear(map->rgb(0, t.x, t.y), expected, 0.02f,
                   "texel " + std::to_string(t.x) + ", " + std::to_string(t.y));
    }
}

// The prefiltered levels against the lobe they stand for: with N = V = R the
// reflected direction l is weighted by D(h) · (n·l), h halfway between n and l.
TEST(SpecularMap, RougherLevelsMatchTheGgxLobeIntegral) {
    const auto map = readMap("environment_specular.dds", 4);
    ASSERT_TRUE(map);
    struct Texel {
        uint32_t level;
        int x, y;
    };
    for (const Texel& t :
         {Texel{2, 40, 20}, Texel{2, 100, 50}, Texel{3, 10, 12}, Texel{5, 3, 2}, Texel{5, 12, 5}}) {
        const int width = 512 >> t.level, height = 256 >> t.level;
        const float roughness = float(t.level) / 5, alpha = roughness * roughness;
        const Vec3 n = assetgen::texelDirection(width, height, t.x, t.y);
        double r = 0, g = 0, b = 0, weight = 0;
        integrateSphere(768, false, [&](Vec3 l) {
            const float nDotL = assetgen::dot(n, l);
            if (nDotL <= 0)
                return 0.0;
            const float nDotH = assetgen::dot(n, assetgen::normalize(n + l));
            const float d = nDotH * nDotH * (alpha * alpha - 1) + 1;
            const double w = alpha * alpha / (d * d) * nDotL;
            const Vec3 radiance = assetgen::environment(l);
            r += w * radiance.x;
            g += w * radiance.y;
            b += w * radiance.z;
            weight += w;
            return 0.0;
        });
        expectNear(map->rgb(t.level, t.x, t.y), {float(r / weight), float(g / weight), float(b / weight)},
                   0.03f,
                   "level " + std::to_string(t.level) + " texel " + std::to_string(t.x) + ", " +
                       std::to_string(t.y));
    }
}

// A constant environment lights every direction with that constant, at every
// roughness: the sums are normalised by their own weights.
TEST(LightMaps, ConstantEnvironmentGivesThatConstantEverywhere) {
    const Vec3 constant{0.3f, 0.7f, 1.9f};
    const auto sharp = assetgen::renderEnvironment([&](Vec3) { return constant; }, 64, 32);
    const auto check = [&](const assetgen::FloatImage& map, const std::string& what) {
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                const float* t = map.at(x, y);
                ASSERT_TRUE(std::abs(t[0] - constant.x) < 1e-5f && std::abs(t[1] - constant.y) < 1e-5f &&
                            std::abs(t[2] - constant.z) < 1e-5f)
                    << what << " texel " << x << ", " << y << ": " << t[0] << ", " << t[1] << ", " << t[2];
            }
    };
    check(assetgen::bakeIrradiance(sharp, 16, 8), "irradiance");
    const auto levels = assetgen::bakeSpecular(sharp, 6);
    ASSERT_EQ(levels.size(), 6u);
    for (size_t m = 0; m < levels.size(); ++m) {
        EXPECT_EQ(levels[m].width, 64 >> m);
        EXPECT_EQ(levels[m].height, 32 >> m);
        check(levels[m], "specular level " + std::to_string(m));
    }
}

// The split-sum table against uniform quadrature over the hemisphere of
// scale = ∫ f / F · (1 - Fc) (n·l) dl and bias = ∫ f / F · Fc (n·l) dl, with
// f / F = D G / (4 n·v n·l), Smith-GGX G with k = α / 2, Fc = (1 - v·h)^5.
TEST(BrdfTable, MatchesAnIndependentIntegralAndItsLimits) {
    const auto map = readMap("environment_brdf.dds", 2);
    ASSERT_TRUE(map);
    struct Texel {
        int x, y;
    };
    for (const Texel& t : {Texel{20, 70}, Texel{64, 40}, Texel{100, 100}, Texel{127, 127}, Texel{5, 120},
                           Texel{110, 30}, Texel{0, 64}}) {
        const float nDotV = (float(t.x) + 0.5f) / 128, roughness = (float(t.y) + 0.5f) / 128;
        const float alpha = roughness * roughness, k = alpha / 2;
        const Vec3 v{std::sqrt(1 - nDotV * nDotV), 0, nDotV};
        const auto g1 = [k](float x) { return x / (x * (1 - k) + k); };
        double scale = 0, bias = 0;
        integrateSphere(1500, true, [&](Vec3 l) {
            const Vec3 h = assetgen::normalize(v + l);
            const float d = h.z * h.z * (alpha * alpha - 1) + 1;
            const double distribution = alpha * alpha / (kPi * d * d);
            const double specular = distribution * g1(nDotV) * g1(l.z) / (4 * nDotV);
            const double fresnel = std::pow(1 - std::max(0.0f, assetgen::dot(v, h)), 5.0);
            scale += specular * (1 - fresnel);
            bias += specular * fresnel;
            return 0.0;
        });
        const double cell = 1.0 / 1500 * (2 * kPi / 3000);
        EXPECT_NEAR(map->texel(0, t.x, t.y, 0), scale * cell, 0.01)
            << "scale at " << nDotV << ", " << roughness;
        EXPECT_NEAR(map->texel(0, t.x, t.y, 1), bias * cell, 0.01)
            << "bias at " << nDotV << ", " << roughness;
    }
    // A mirror seen head-on reflects F0 itself: scale 1, bias 0.
    EXPECT_NEAR(map->texel(0, 127, 0, 0), 1.0f, 0.01f);
    EXPECT_NEAR(map->texel(0, 127, 0, 1), 0.0f, 0.01f);
}

TEST(DdsWriter, HalvesRoundToNearestEven) {
    struct Case {
        float value;
        uint16_t half;
    };
    for (const Case& c : {Case{0.0f, 0x0000}, Case{-0.0f, 0x8000}, Case{1.0f, 0x3c00}, Case{-2.0f, 0xc000},
                          Case{65504.0f, 0x7bff}, Case{65519.0f, 0x7bff}, Case{65520.0f, 0x7c00},
                          Case{1e9f, 0x7c00}, Case{INFINITY, 0x7c00}, Case{std::ldexp(1.0f, -14), 0x0400},
                          Case{std::ldexp(1.0f, -24), 0x0001}, Case{std::ldexp(1.0f, -26), 0x0000},
                          Case{std::ldexp(3.0f, -25), 0x0002}, Case{1.0f + std::ldexp(1.0f, -11), 0x3c00},
                          Case{1.0f + std::ldexp(3.0f, -11), 0x3c02}, Case{0.1f, 0x2e66}}) {
        EXPECT_EQ(assetgen::toHalf(c.value), c.half) << c.value;
    }
    const uint16_t nan = assetgen::toHalf(NAN);
    EXPECT_EQ(nan & 0x7c00, 0x7c00);
    EXPECT_NE(nan & 0x3ff, 0);
}

// What the writer puts in, channel by channel and level by level, the reader
// gives back.
TEST(DdsWriter, TexelsComeBackThroughTheReader) {
    assetgen::FloatImage top(4, 2, 4), bottom(2, 1, 4);
    for (size_t i = 0; i < top.texels.size(); ++i)
        top.texels[i] = 0.25f * float(i);
    for (size_t i = 0; i < bottom.texels.size(); ++i)
        bottom.texels[i] = -0.5f * float(i);
    const auto bytes = assetgen::encodeDds(assetgen::DdsFormat::R16G16Float, {top, bottom});
    std::string error;
    const auto image = Aurel::readDds(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->mipLevels, 2u);
    ASSERT_EQ(uint32_t(image->format), kRg16Float);
    const Map map{*image, 2};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(map.texel(0, x, y, c), top.at(x, y)[c]) << x << ", " << y << ", " << c;
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(map.texel(1, x, 0, c), bottom.at(x, 0)[c]) << x << ", " << c;
}

// Levels that do not halve, more levels than the size allows, or too few
// channels give no file at all rather than one the reader would misread.
TEST(DdsWriter, RefusesLevelsThatDoNotFormAMipChain) {
    using assetgen::DdsFormat;
    using assetgen::FloatImage;
    struct Case {
        const char* what;
        DdsFormat format;
        std::vector<FloatImage> levels;
    };
    const Case cases[] = {
        {"no level", DdsFormat::R16G16B16A16Float, {}},
        {"a level not halved", DdsFormat::R16G16B16A16Float, {FloatImage(8, 4), FloatImage(4, 4)}},
        {"one level too many",
         DdsFormat::R16G16B16A16Float,
         {FloatImage(2, 2), FloatImage(1, 1), FloatImage(1, 1)}},
        {"two channels for four", DdsFormat::R16G16B16A16Float, {FloatImage(8, 4, 2)}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(assetgen::encodeDds(c.format, c.levels).empty()) << c.what;
}
