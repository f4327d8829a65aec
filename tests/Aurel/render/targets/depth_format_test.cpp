/*
 * Checks that the depth format is picked by a fixed preference and not by the order in which a
 * device lists its formats. Each case supplies a supported list through a predicate, so no device
 * is needed.
 */
#include "Aurel/render/targets/depth_format.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using TarnGpu::Format;

// The first preferred format the device can attach, down to none at all.
TEST(DepthFormat, TheFirstSupportedOfThePreferenceIsChosen) {
    struct Case {
        std::vector<Format> supported;
        Format chosen;
    };
    // In the first row D32_SFLOAT is listed last and still wins; a list without a depth format
    // gives UNDEFINED, as an empty one does.
    const Case cases[] = {
        {{Format::D16_UNORM, Format::D24_UNORM_S8_UINT, Format::D32_SFLOAT}, Format::D32_SFLOAT},
        {{Format::D32_SFLOAT_S8_UINT, Format::D16_UNORM}, Format::D32_SFLOAT_S8_UINT},
        {{Format::D16_UNORM, Format::D24_UNORM_S8_UINT}, Format::D24_UNORM_S8_UINT},
        {{Format::D16_UNORM}, Format::D16_UNORM},
        {{Format::R8G8B8A8_UNORM}, Format::UNDEFINED},
        {{}, Format::UNDEFINED},
    };
    for (const Case& c : cases) {
        const Format chosen = Aurel::Render::chooseDepthFormat([&](Format format) {
            return std::find(c.supported.begin(), c.supported.end(), format) != c.supported.end();
        });
        EXPECT_EQ(chosen, c.chosen) << "with " << c.supported.size() << " supported";
    }
}

} // namespace
