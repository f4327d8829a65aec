// Qt's headers first, with its keywords on, as in the Vulkan program's sources.
#include "TarnBindings/expression.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"

#include <QObject>
#include <gtest/gtest.h>

TEST(QtKeywordsTest, PropertiesAndBindingsWorkNextToQtsEmitMacro) {
    TarnBindings::Property<int> source(1);
    TarnBindings::Property<int> doubled =
        TarnBindings::makeBoundProperty([](const int& v) { return 2 * v; }, source);
    int seen = 0;
    doubled.valueChanged.connect([&](const int& v) { seen = v; });
    source = 4;
    EXPECT_EQ(seen, 8);
}
