/*
 * Checks the byte image a light hands to shaders and the signal it emits on change. One test gives
 * the properties distinct values, copies the result of gpuRecord() into raw bytes and reads the
 * fields back at literal offsets, so a field that moves or changes size shows up as a wrong value.
 * The other reads a default-constructed light by field name, then counts lightChanged emissions.
 */
#include "Aurel/scene/light.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Goes through memcpy because reading a T through a cast byte pointer would break the aliasing
// rules; T must be trivially copyable.
template <typename T>
T readAt(const std::byte* record, size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

TEST(Light, RecordHoldsEveryPropertyAtItsShaderOffset) {
    Aurel::Light light;
    light.type = 1;
    light.color = glm::vec4(0.6f, 0.6f, 0.7f, 1.0f);
    light.intensity = 2.0f;
    light.direction = glm::vec3(1.0f, -0.3f, 0.0f);
    light.constantAttenuation = 3.0f;
    light.linearAttenuation = 4.0f;
    light.quadraticAttenuation = 5.0f;
    light.spotDirection = glm::vec3(0.0f, 0.0f, -1.0f);
    light.cutOffAngle = 30.0f;

    const Aurel::Light::GpuRecord record = light.gpuRecord();
    std::byte bytes[80];
    static_assert(sizeof(record) == sizeof(bytes));
    std::memcpy(bytes, &record, sizeof(bytes));

    EXPECT_EQ(readAt<glm::vec4>(bytes, 0), glm::vec4(0.6f, 0.6f, 0.7f, 1.0f));
    // A vec3 fills 12 bytes, so the float at 28 completes the 16-byte slot begun at 16. The pairs
    // 48/60 and 64/76 repeat this, and 76 + 4 ends the record at 80.
    EXPECT_EQ(readAt<glm::vec3>(bytes, 16), glm::vec3(1.0f, -0.3f, 0.0f));
    EXPECT_EQ(readAt<float>(bytes, 28), 2.0f);
    EXPECT_EQ(readAt<int32_t>(bytes, 32), 1);
    EXPECT_EQ(readAt<float>(bytes, 36), 3.0f);
    EXPECT_EQ(readAt<float>(bytes, 40), 4.0f);
    EXPECT_EQ(readAt<float>(bytes, 44), 5.0f);
    EXPECT_EQ(readAt<glm::vec3>(bytes, 48), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(readAt<float>(bytes, 60), 30.0f);
    EXPECT_EQ(readAt<glm::vec3>(bytes, 64), glm::vec3(0.0f)); // world position, filled per frame
    EXPECT_EQ(readAt<float>(bytes, 76), 0.0f);
}

TEST(Light, StartsWithItsDefaultsAndReportsChanges) {
    Aurel::Light light;
    const Aurel::Light::GpuRecord record = light.gpuRecord();
    EXPECT_EQ(record.type, 0);
    EXPECT_EQ(record.color, glm::vec4(1.0f));
    EXPECT_EQ(record.intensity, 0.5f);
    EXPECT_EQ(record.direction, glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(record.constantAttenuation, 1.0f);
    EXPECT_EQ(record.spotDirection, glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(record.cutOffAngle, 45.0f);

    int changes = 0;
    light.lightChanged.connect([&](Aurel::Light*) { ++changes; });
    light.intensity = 1.0f;
    // Assigns the value already held, so the count must stay at 1.
    light.intensity = 1.0f;
    EXPECT_EQ(changes, 1);
}

} // namespace
