#pragma once

#include "model_import/imported_scene.h"

namespace all {

// Specular-glossiness materials turned into metallic-roughness: the
// metalness that gives the same diffuse and specular brightness over a
// dielectric's 4 % reflectance, roughness as the complement of glossiness.
float metallicFromSpecularGlossiness(glm::vec3 diffuse, glm::vec3 specular);

// A texture of roughness (green) and metalness (blue) made texel by texel
// from a specular-glossiness one (specular in RGB, glossiness in alpha),
// with the material's factors applied.
ImportedImage metallicRoughnessFromSpecularGlossiness(const ImportedImage& source, glm::vec3 diffuse,
                                                      glm::vec3 specular, float glossiness);

} // namespace all
