/*
 * Checks the operators that build bound expressions from properties and plain values. Each
 * arithmetic or logical result initialises a property that follows its operands, so the tests
 * assign to an operand and read the result again. Equality is the exception and yields a plain
 * bool at once.
 */
#include "TarnBindings/property_operators.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <type_traits>

using TarnBindings::Property;
using TarnBindings::ReadOnlyProperty;

TEST(PropertyOperatorsTest, ArithmeticOverPropertiesAndValuesStaysBound) {
    Property<float> width(2.0f);
    Property<float> height(3.0f);
    Property<float> area = width * height;
    // Depends on width directly and also through area: (2 + 2) * (3 + 2) - 6 = 14 at first, and (4
    // + 2) * (3 + 2) - 12 = 18 once width is 4.
    Property<float> framed = (width + 2.0f) * (height + 2.0f) - area;
    Property<float> negated = -area / 2.0f;
    EXPECT_FLOAT_EQ(area.get(), 6.0f);
    EXPECT_FLOAT_EQ(framed.get(), 14.0f);
    EXPECT_FLOAT_EQ(negated.get(), -3.0f);

    width = 4.0f;
    EXPECT_FLOAT_EQ(area.get(), 12.0f);
    EXPECT_FLOAT_EQ(framed.get(), 18.0f);
    EXPECT_FLOAT_EQ(negated.get(), -6.0f);
    EXPECT_THROW(area = 1.0f, ReadOnlyProperty);
}

TEST(PropertyOperatorsTest, LogicalOperatorsMakeFlags) {
    Property<bool> hidden(false);
    Property<bool> enabled(true);
    Property<bool> visible = !hidden && enabled;
    Property<bool> either = hidden || !enabled;
    EXPECT_TRUE(visible.get());
    EXPECT_FALSE(either.get());
    hidden = true;
    EXPECT_FALSE(visible.get());
    EXPECT_TRUE(either.get());
}

// The result type comes from the operands' own product, so a float times a vec3 gives a vec3.
// glm::mat4(x) puts x on the diagonal, hence 2 * 5 = 10 there.
TEST(PropertyOperatorsTest, MixedTypesFollowTheirOwnOperators) {
    Property<glm::mat4> parent(glm::mat4(2.0f));
    Property<glm::mat4> local(glm::mat4(1.0f));
    Property<glm::mat4> world = parent * local;
    Property<float> scale(3.0f);
    Property<glm::vec3> scaled = scale * glm::vec3(1.0f, 2.0f, 3.0f);

    local = glm::mat4(5.0f);
    EXPECT_EQ(world.get(), glm::mat4(10.0f));
    scale = 2.0f;
    EXPECT_EQ(scaled.get(), glm::vec3(2.0f, 4.0f, 6.0f));
}

TEST(PropertyOperatorsTest, ComparisonsStayPlainValueComparisons) {
    Property<int> a(1);
    Property<int> b(2);
    Property<int> c(1);
    // Not an expression (which would turn into a bound Property<bool>).
    static_assert(std::is_same_v<decltype(a == b), bool>);
    static_assert(std::is_same_v<decltype(a != b), bool>);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Two separate properties are equal when their values are; identity plays no part.
    EXPECT_TRUE(a == c);
    EXPECT_TRUE(a == 1);
    EXPECT_FALSE(a == 2);
}
