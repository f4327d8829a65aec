#pragma once

#include "Aurel/core/component.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Aurel {

// A light of the scene. Type 0 is placed by its entity's transform; type 1
// shines from `direction` alone.
class Light : public Component {
public:
    // What the scene shaders read per light; the lights uniform buffer is an
    // array of these.
    struct GpuRecord {
        glm::vec4 color{0.0f};
        glm::vec3 direction{0.0f};
        float intensity = 0.0f;
        int32_t type = 0;
        float constantAttenuation = 0.0f;
        float linearAttenuation = 0.0f;
        float quadraticAttenuation = 0.0f;
        glm::vec3 spotDirection{0.0f};
        float cutOffAngle = 0.0f;
        // Filled in every frame by the render algorithm from the entity's world matrix.
        glm::vec3 worldPosition{0.0f};
        float padding = 0.0f;
    };
    static_assert(sizeof(GpuRecord) == 80, "the scene shaders read 80-byte light records");

    Light();
    ~Light() override;

    // The record of the current property values, with the world position zero.
    GpuRecord gpuRecord() const;

    TarnBindings::Property<int32_t> type{0};
    TarnBindings::Property<glm::vec4> color{glm::vec4(1.0f)};
    TarnBindings::Property<float> intensity{0.5f};
    TarnBindings::Property<glm::vec3> direction{glm::vec3(0.0f, -1.0f, 0.0f)};
    TarnBindings::Property<float> constantAttenuation{1.0f};
    TarnBindings::Property<float> linearAttenuation{0.0f};
    TarnBindings::Property<float> quadraticAttenuation{0.0f};
    TarnBindings::Property<glm::vec3> spotDirection{glm::vec3(0.0f, -1.0f, 0.0f)};
    TarnBindings::Property<float> cutOffAngle{45.0f}; // degrees

    // Any of the properties changed.
    TarnBindings::Signal<Light*> lightChanged;
};

} // namespace Aurel
