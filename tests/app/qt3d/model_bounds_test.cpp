#include "model_bounds.h"

#include <QMatrix4x4>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

QByteArray floats(std::vector<float> values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(float)));
}

struct Layout {
    const char* name;
    qsizetype offset;
    qsizetype stride;
    qsizetype count;
    // Expected box; nothing when no point counts.
    std::optional<std::array<float, 6>> box;
};

class ModelBoundsTest : public testing::TestWithParam<Layout> {};

// Four points after one float of padding, with the layouts a model file may
// declare for them, sound or not: only the points inside the data count.
TEST_P(ModelBoundsTest, CountsOnlyThePointsInsideTheData) {
    const Layout& c = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QByteArray data = floats({99, 1, 2, 3, -4, 5, -6, nan, 0, 0, 7, -8, 9});
    std::optional<ModelBox> box;
    extendByPositions(box, data, c.offset, c.stride, c.count, QMatrix4x4());
    ASSERT_EQ(box.has_value(), c.box.has_value());
    if (!box)
        return;
    const std::array<float, 6>& e = *c.box;
    EXPECT_EQ(box->minimum, QVector3D(e[0], e[1], e[2]));
    EXPECT_EQ(box->maximum, QVector3D(e[3], e[4], e[5]));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ModelBoundsTest,
    testing::Values(
        // The point with a NaN is skipped, the others make the box.
        Layout{"sound", 4, 12, 4, std::array<float, 6>{-4, -8, -6, 7, 5, 9}},
        Layout{"count_past_the_end", 4, 12, 1000000, std::array<float, 6>{-4, -8, -6, 7, 5, 9}},
        Layout{"offset_past_the_end", 4000, 12, 4, std::nullopt},
        Layout{"negative_offset", -8, 12, 4, std::nullopt},
        Layout{"stride_that_overflows", 4, std::numeric_limits<qsizetype>::max() / 2, 4,
               std::array<float, 6>{1, 2, 3, 1, 2, 3}},
        Layout{"stride_zero", 4, 0, 4, std::array<float, 6>{1, 2, 3, 1, 2, 3}},
        // Found by the fuzz target: the skipped point was looked at `count` times.
        Layout{"stride_zero_on_a_nan", 28, 0, std::numeric_limits<qsizetype>::max(), std::nullopt},
        Layout{"no_points", 4, 12, 0, std::nullopt}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(ModelBounds, PointsAreMappedIntoTheModel) {
    QMatrix4x4 toModel;
    toModel.translate(10, 0, 0);
    toModel.scale(2);
    std::optional<ModelBox> box;
    extendByPositions(box, floats({1, 1, 1, -1, -1, -1}), 0, 12, 2, toModel);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->minimum, QVector3D(8, -2, -2));
    EXPECT_EQ(box->maximum, QVector3D(12, 2, 2));
}

} // namespace
