/*
 * Solves for the metalness that fits a diffuse and a specular colour, and applies that solution to
 * whole images. Each colour is reduced to one brightness, and these two numbers with the strongest
 * specular channel form a quadratic whose larger root is the metalness. The image conversion runs
 * the same solution per texel, with the specular taken from the texture but one diffuse colour for
 * the whole image.
 */
#include "model_import/specular_glossiness.h"

#include <algorithm>
#include <cmath>

namespace all {

namespace {

constexpr float kDielectricSpecular = 0.04f;

float brightness(glm::vec3 c) {
    return std::sqrt(0.299f * c.r * c.r + 0.587f * c.g * c.g + 0.114f * c.b * c.b);
}

// Specular below 0.04 counts as no metal at all. Diffuse 0 with specular 0.5 gives b = 0.42, c =
// -0.46 and d = 0.1764 + 0.0736 = 0.25, so the result is (-0.42 + 0.5) / 0.08 = 1, a pure metal.
float solveMetallic(float diffuse, float specular, float oneMinusSpecularStrength) {
    if (specular < kDielectricSpecular)
        return 0.0f;
    const float a = kDielectricSpecular;
    const float b = diffuse * oneMinusSpecularStrength / (1.0f - kDielectricSpecular) + specular -
                    2.0f * kDielectricSpecular;
    const float c = kDielectricSpecular - specular;
    const float d = std::max(b * b - 4.0f * a * c, 0.0f);
    return std::clamp((-b + std::sqrt(d)) / (2.0f * a), 0.0f, 1.0f);
}

} // namespace

float metallicFromSpecularGlossiness(glm::vec3 diffuse, glm::vec3 specular) {
    return solveMetallic(brightness(diffuse), brightness(specular),
                         1.0f - std::max({specular.r, specular.g, specular.b}));
}

ImportedImage metallicRoughnessFromSpecularGlossiness(const ImportedImage& source, glm::vec3 diffuse,
                                                      glm::vec3 specular, float glossiness) {
    ImportedImage converted;
    converted.name = source.name + " (metallic-roughness)";
    converted.width = source.width;
    converted.height = source.height;
    converted.rgba.resize(source.rgba.size());
    // The bound i + 3 keeps all four channel reads inside the data.
    for (std::size_t i = 0; i + 3 < source.rgba.size(); i += 4) {
        const glm::vec3 s =
            glm::vec3(source.rgba[i], source.rgba[i + 1], source.rgba[i + 2]) / 255.0f * specular;
        const float g = source.rgba[i + 3] / 255.0f * glossiness;
        converted.rgba[i] = 0;
        converted.rgba[i + 1] = std::uint8_t(std::lround((1.0f - g) * 255.0f));
        converted.rgba[i + 2] =
            std::uint8_t(std::lround(metallicFromSpecularGlossiness(diffuse, s) * 255.0f));
        converted.rgba[i + 3] = 255;
    }
    return converted;
}

} // namespace all
