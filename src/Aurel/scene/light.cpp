/*
 * Reports changes of a light's properties through one signal and packs their current values into
 * the record the shaders read. The assertions stop the build if a member moves within that record.
 */
#include "Aurel/scene/light.h"

#include "Aurel/scene/value_changes.h"

#include <cstddef>

namespace Aurel {

// The record is copied into the lights buffer byte for byte, so its layout is
// the shaders' layout.
static_assert(offsetof(Light::GpuRecord, color) == 0);
static_assert(offsetof(Light::GpuRecord, direction) == 16);
// The direction takes 12 bytes from 16, so the intensity fills the remaining 4 of that 16-byte
// block.
static_assert(offsetof(Light::GpuRecord, intensity) == 28);
static_assert(offsetof(Light::GpuRecord, type) == 32);
static_assert(offsetof(Light::GpuRecord, constantAttenuation) == 36);
// Three attenuation floats at 36, 40 and 44 end exactly here.
static_assert(offsetof(Light::GpuRecord, spotDirection) == 48);
static_assert(offsetof(Light::GpuRecord, cutOffAngle) == 60);
static_assert(offsetof(Light::GpuRecord, worldPosition) == 64);

Light::Light() {
    // The generic parameter lets one handler serve properties of different value types.
    const auto notify = [this](const auto&) { lightChanged.emit(this); };
    connectValueChanges(notify, type, color, intensity, direction, constantAttenuation, linearAttenuation,
                        quadraticAttenuation, spotDirection, cutOffAngle);
}

Light::~Light() = default;

Light::GpuRecord Light::gpuRecord() const {
    return GpuRecord{
        .color = color.get(),
        .direction = direction.get(),
        .intensity = intensity.get(),
        .type = type.get(),
        .constantAttenuation = constantAttenuation.get(),
        .linearAttenuation = linearAttenuation.get(),
        .quadraticAttenuation = quadraticAttenuation.get(),
        .spotDirection = spotDirection.get(),
        .cutOffAngle = cutOffAngle.get(),
    };
}

} // namespace Aurel
