/*
 * Checks the byte layout that packLightsBuffer writes: up to eight 80-byte light records from byte
 * 0, their count as a 32-bit integer at byte 640, and zeros elsewhere. The tests compare raw
 * bytes, so a change to the record's size or to the buffer's layout shows up here.
 */
#include "Aurel/render/lights_buffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Aurel::Render;

Aurel::Light::GpuRecord lightRecord(int32_t type) {
    Aurel::Light::GpuRecord record;
    // Colour and position vary with the type, so records packed in the wrong order fail the byte
    // comparison.
    record.color = glm::vec4(float(type), 0.5f, 0.25f, 1.0f);
    record.type = type;
    record.worldPosition = glm::vec3(float(type), 1.0f, 2.0f);
    return record;
}

TEST(LightsBuffer, RecordsThenTheirCountAtByte640) {
    std::vector<Aurel::Light::GpuRecord> lights = {lightRecord(1), lightRecord(2), lightRecord(3)};
    LightsBufferBytes bytes;
    // A non-zero fill shows that packing clears the bytes it has no data for, rather than relying
    // on a zeroed buffer.
    bytes.fill(std::byte{0xcd});
    packLightsBuffer(lights, bytes);
    static_assert(kLightsBufferSize == 656);

    EXPECT_EQ(std::memcmp(bytes.data(), lights.data(), 3 * 80), 0);
    int32_t count;
    std::memcpy(&count, bytes.data() + 640, sizeof(count));
    EXPECT_EQ(count, 3);
    // Unused records and the tail after the count are zero.
    for (std::size_t i = 3 * 80; i < 656; ++i) {
        if (i < 640 || i >= 644) {
            EXPECT_EQ(bytes[i], std::byte{0}) << i;
        }
    }
}

TEST(LightsBuffer, NineLightsGiveTheFirstEightAndACountOfEight) {
    std::vector<Aurel::Light::GpuRecord> lights;
    for (int32_t i = 0; i < 9; ++i)
        lights.push_back(lightRecord(i + 1));
    LightsBufferBytes bytes;
    packLightsBuffer(lights, bytes);
    EXPECT_EQ(std::memcmp(bytes.data(), lights.data(), 640), 0);
    int32_t count;
    std::memcpy(&count, bytes.data() + 640, sizeof(count));
    EXPECT_EQ(count, 8);

    // The buffer still holds eight lights here, so an empty list must wipe both the old records
    // and the count.
    packLightsBuffer({}, bytes);
    for (std::byte b : bytes)
        EXPECT_EQ(b, std::byte{0});
}

} // namespace
