/*
 * Checks the byte layout that `packCameraBuffer` gives the matrices of both views.
 * `distinctRecord` fills each record with running numbers, so a swapped, transposed or skipped
 * matrix changes the bytes compared.
 */
#include "Aurel/render/camera_buffer.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace Aurel::Render;

// A record whose matrices all differ from each other and from the other view's.
CameraData distinctRecord(float base) {
    // From base 0 the 7 * 16 elements run from 0 to 111, from base 1000 from 1000 to 1111: no
    // overlap, and whole numbers this small are exact in a float.
    CameraData data;
    glm::mat4* matrices[] = {
        &data.view,           &data.inverseView,           &data.projection, &data.inverseProjection,
        &data.viewProjection, &data.inverseViewProjection, &data.viewport};
    float value = base;
    for (glm::mat4* matrix : matrices)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                (*matrix)[c][r] = value++;
    return data;
}

TEST(CameraBuffer, EachViewsSevenMatricesInRecordOrderColumnMajor) {
    const StereoCameraData views = {distinctRecord(0.0f), distinctRecord(1000.0f)};
    CameraBufferBytes bytes;
    // A filler that matches none of the expected values, so bytes left unwritten show up, even
    // where the expected element is 0.
    bytes.fill(std::byte{0xcd});
    packCameraBuffer(views, bytes);
    static_assert(kCameraBufferSize == 896);

    for (uint32_t view = 0; view < 2; ++view) {
        const CameraData& record = views[view];
        const glm::mat4* expected[] = {&record.view,           &record.inverseView,
                                       &record.projection,     &record.inverseProjection,
                                       &record.viewProjection, &record.inverseViewProjection,
                                       &record.viewport};
        for (uint32_t m = 0; m < 7; ++m) {
            // Seven matrices of 64 bytes make 448 for a view, and two views the 896 asserted
            // above.
            const std::size_t offset = view * 448 + m * 64;
            EXPECT_EQ(std::memcmp(bytes.data() + offset, expected[m], 64), 0)
                << "view " << view << " matrix " << m;
        }
    }
    // Column-major: the second float of view 1's view matrix is column 0, row 1.
    float element;
    // This reads 1001; a row-major layout would have 1004 here.
    std::memcpy(&element, bytes.data() + 448 + 4, sizeof(element));
    EXPECT_EQ(element, views[1].view[0][1]);
}

} // namespace
