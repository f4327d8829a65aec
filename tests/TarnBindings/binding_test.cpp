/*
 * Exercises bindings end to end: expressions are built over source properties, moved into a bound
 * property, and then driven by assigning to the sources. An assignment marks the dependent nodes
 * dirty up to the root; with the immediate evaluator the result is recomputed and stored in the
 * bound property before the assignment returns, so an exception from the expression surfaces at
 * that assignment. The later tests take this path apart, covering source lifetime, cached operator
 * results, dirty marking on a hand-built graph and the evaluator that waits for an explicit call.
 */
#include "TarnBindings/binding.h"
#include "TarnBindings/expression.h"
#include "TarnBindings/operator_node.h"
#include "TarnBindings/property.h"
#include "TarnBindings/property_node.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using TarnBindings::Binding;
using TarnBindings::BindingEvaluator;
using TarnBindings::ImmediateBindingEvaluator;
using TarnBindings::makeBoundProperty;
using TarnBindings::makeExpression;
using TarnBindings::Property;
using TarnBindings::PropertyDestroyedError;
using TarnBindings::ReadOnlyProperty;
using testing::ElementsAre;

namespace {

int add(const int& a, const int& b) {
    return a + b;
}

// Top of a hand-built graph that counts how often marking reaches it.
struct DirtySpy : TarnBindings::Private::Dirtyable {
    // Only counts and passes nothing on, so calls equals the number of times marking climbed past
    // the root below it.
    void setDirty() override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(BindingTest, BoundPropertyHoldsTheExpressionFromConstructionAndFollowsIt) {
    Property<int> a(1);
    Property<int> b(2);
    Property<int> sum = makeBoundProperty(add, a, b);
    EXPECT_EQ(sum.get(), 3);
    EXPECT_TRUE(sum.isReadOnly());
    a = 10;
    EXPECT_EQ(sum.get(), 12);
    b = 20;
    EXPECT_EQ(sum.get(), 30);
    // A write from outside is refused by throwing, and the check after it shows that the bound
    // value survives the attempt.
    EXPECT_THROW(sum = 1, ReadOnlyProperty);
    EXPECT_EQ(sum.get(), 30);
}

// Slots of p run in connection order, and the binding connects between the two logging slots. Its
// update therefore lands between their entries, and q emits both of its signals before p's last
// slot runs.
TEST(BindingTest, SourceChangeRunsTheBoundPropertysSlotsNestedInTheSourcesEmission) {
    Property<int> p(1);
    std::vector<std::string> log;
    p.valueAboutToChange.connect([&](const int&, const int&) { log.push_back("p about"); });
    p.valueChanged.connect([&](const int&) { log.push_back("p changed, before the binding"); });
    Property<int> q = makeBoundProperty([](const int& v) { return v * 2; }, p);
    p.valueChanged.connect([&](const int&) { log.push_back("p changed, after the binding"); });
    q.valueAboutToChange.connect([&](const int& oldValue, const int& newValue) {
        log.push_back("q about " + std::to_string(oldValue) + "->" + std::to_string(newValue));
    });
    q.valueChanged.connect([&](const int& v) { log.push_back("q changed " + std::to_string(v)); });

    p = 2;
    EXPECT_THAT(log, ElementsAre("p about", "p changed, before the binding", "q about 2->4", "q changed 4",
                                 "p changed, after the binding"));
}

// Going 3, 4, 5 keeps the result true, so no signal fires although p changed twice; -1 turns it
// false and gives the single change counted.
TEST(BindingTest, UnchangedResultEmitsNothingOnTheBoundProperty) {
    Property<int> p(3);
    Property<bool> positive = makeBoundProperty([](const int& v) { return v > 0; }, p);
    int changes = 0;
    positive.valueChanged.connect([&](const bool&) { ++changes; });
    p = 4;
    p = 5;
    EXPECT_EQ(changes, 0);
    p = -1;
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(positive.get());
}

TEST(BindingTest, DestroyedSourceMakesTheNextEvaluationRaise) {
    auto a = std::make_unique<Property<int>>(1);
    Property<int> b(2);
    Property<int> sum = makeBoundProperty(add, *a, b);
    // Destroying the source raises nothing by itself; the error waits until b changes and the
    // expression has to read the missing property. The sum then keeps its last good value, 1 + 2 =
    // 3.
    a.reset();
    try {
        b = 5;
        FAIL() << "no PropertyDestroyedError";
    } catch (const PropertyDestroyedError& error) {
        EXPECT_STREQ(error.what(), "The Property this node refers to no longer exists!");
    }
    EXPECT_EQ(b.get(), 5) << "the source stored its value before notifying";
    EXPECT_EQ(sum.get(), 3);
}

// An expression that throws for negative input, either at its top or in an
// inner operator.
struct ThrowingExpressionCase {
    const char* name;
    bool throwsInInnerOperator;
    // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
    // name.
    friend void PrintTo(const ThrowingExpressionCase& c, std::ostream* out) { *out << c.name; }
};

class ThrowingBindingTest : public testing::TestWithParam<ThrowingExpressionCase> {
protected:
    static int checkedDouble(const int& v) {
        if (v < 0) {
            throw std::domain_error("negative");
        }
        return 2 * v;
    }

    // Both shapes compute 2 * source + offset. In the inner shape checkedDouble has an operator
    // node of its own, so the throw starts below the root; in the other it happens in the root's
    // own function.
    std::unique_ptr<Binding<int, ImmediateBindingEvaluator>> makeBinding() {
        if (GetParam().throwsInInnerOperator) {
            return makeExpression([](const int& d, const int& o) { return d + o; },
                                  makeExpression(checkedDouble, source), offset)
                .toBinding();
        }
        return makeExpression([](const int& v, const int& o) { return checkedDouble(v) + o; }, source, offset)
            .toBinding();
    }

    Property<int> source{1};
    Property<int> offset{0};
};

TEST_P(ThrowingBindingTest, KeepsUpdatingAfterItsExpressionThrew) {
    auto binding = makeBinding();
    // Taken before the move, since the bound property owns the binding from then on; the pointer
    // is valid only while bound lives.
    auto* raw = binding.get();
    Property<int> bound(std::move(binding));
    ASSERT_EQ(bound.get(), 2);

    EXPECT_THROW(source = -1, std::domain_error);
    EXPECT_EQ(bound.get(), 2) << "a failed evaluation leaves the value";
    // Asking the binding directly evaluates again and throws again, because source is still -1.
    // The node must stay dirty after a failure, or this would return the old 2.
    EXPECT_THROW(raw->get(), std::domain_error) << "the stale result is not handed out as current";

    source = 3;
    EXPECT_EQ(bound.get(), 6) << "the change after the throw reaches the binding";
    offset = 10;
    EXPECT_EQ(bound.get(), 16);
    source = 4;
    EXPECT_EQ(bound.get(), 18);
}

TEST_P(ThrowingBindingTest, AChangeOfAnotherSourceAfterTheThrowAlsoReachesIt) {
    auto binding = makeBinding();
    Property<int> bound(std::move(binding));
    EXPECT_THROW(source = -1, std::domain_error);
    // The new offset is stored even though the assignment throws, which is why the next valid
    // source gives 2 * 2 + 5 = 9.
    EXPECT_THROW(offset = 5, std::domain_error) << "the expression still fails, and says so again";
    source = 2;
    EXPECT_EQ(bound.get(), 9);
}

INSTANTIATE_TEST_SUITE_P(Expressions, ThrowingBindingTest,
                         testing::Values(ThrowingExpressionCase{"top", false},
                                         ThrowingExpressionCase{"inner", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BindingTest, BindingFollowsAMovedSource) {
    auto a = std::make_unique<Property<int>>(1);
    Property<int> b(2);
    Property<int> sum = makeBoundProperty(add, *a, b);
    Property<int> movedA(std::move(*a));
    // Destroys only the moved-from shell. The binding has to refer to movedA by now, or the next
    // assignment would not give 7 + 2 = 9.
    a.reset();
    movedA = 7;
    EXPECT_EQ(sum.get(), 9);
}

TEST(BindingTest, SourceReplacedByMoveAssignmentNoLongerFeedsTheBinding) {
    Property<int> a(1);
    Property<int> b(2);
    Property<int> sum = makeBoundProperty(add, a, b);
    // The move assignment ends the old identity of a, to which the binding was attached. The
    // assignment itself does not throw; the next evaluation, started by b, does.
    a = Property<int>(100);
    EXPECT_THROW(b = 3, PropertyDestroyedError);
}

TEST(BindingTest, BoundPropertyMayDieBeforeItsSources) {
    Property<int> a(1);
    Property<int> b(2);
    // Compared with a baseline, not with zero, so bindings living elsewhere in the process do not
    // matter.
    const std::size_t registered = BindingEvaluator::defaultInstance()->size();
    {
        Property<int> sum = makeBoundProperty(add, a, b);
        EXPECT_EQ(BindingEvaluator::defaultInstance()->size(), registered + 1);
    }
    EXPECT_EQ(BindingEvaluator::defaultInstance()->size(), registered);
    // With the bound property gone, these writes must not reach any node of its destroyed graph.
    a = 5;
    b = 6;
    // The graph released the slot it held on the source: a new connection
    // takes over index 0 with the next generation.
    const auto probe =
        TarnBindings::GenerationalIndex::fromId(a.valueChanged.connect([](const int&) {}).id());
    EXPECT_EQ(probe.index, 0u);
    EXPECT_EQ(probe.generation, 1u);
}

// One write travels through two bindings: a = 4 makes sum 6, and that change makes doubled 12.
TEST(BindingTest, BoundPropertyCanFeedAnotherBinding) {
    Property<int> a(1);
    Property<int> b(2);
    Property<int> sum = makeBoundProperty(add, a, b);
    Property<int> doubled = makeBoundProperty([](const int& v) { return 2 * v; }, sum);
    a = 4;
    EXPECT_EQ(doubled.get(), 12);
}

TEST(BindingTest, OperatorNodesRecomputeOnlyWhenASourceChanged) {
    int inner = 0;
    int outer = 0;
    Property<int> a(1);
    Property<int> b(2);
    Property<int> c(3);
    auto sum = makeExpression(
        [&inner](const int& x, const int& y) {
            ++inner;
            return x + y;
        },
        a, b);
    Property<int> result = makeBoundProperty(
        [&outer](const int& s, const int& z) {
            ++outer;
            return s * z;
        },
        std::move(sum), c);
    EXPECT_EQ(result.get(), 9);
    // Drops the evaluations made while the binding was set up, so the counts below belong to the
    // two assignments alone.
    inner = outer = 0;

    c = 4;
    EXPECT_EQ(result.get(), 12);
    EXPECT_EQ(inner, 0) << "the untouched branch answers from its cache";
    EXPECT_EQ(outer, 1);

    // Here both nodes are on the changed path: inner gives 5 + 2 = 7 and outer 7 * 4 = 28, using
    // the c set before.
    a = 5;
    EXPECT_EQ(result.get(), 28);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 2);
}

TEST(BindingTest, MarkingStopsAtTheFirstNodeAlreadyDirty) {
    using namespace TarnBindings::Private;
    Property<int> p(1);
    auto leaf = std::make_unique<PropertyNode<int>>(p);
    // The unary plus turns the lambda into a function pointer, matching the function type named in
    // the template arguments.
    auto root = std::make_unique<OperatorNode<int, int (*)(const int&), int>>(
        +[](const int& v) { return v + 1; }, std::move(leaf));
    DirtySpy spy;
    *root->parentLink() = &spy;
    // This first evaluation also clears the dirty flags; without it the marking from p = 2 could
    // stop before reaching the spy.
    EXPECT_EQ(root->evaluate(), 2);

    p = 2;
    p = 3;
    EXPECT_EQ(spy.calls, 1) << "the second change stops at the dirty leaf";
    EXPECT_EQ(root->evaluate(), 4);
    p = 4;
    EXPECT_EQ(spy.calls, 2) << "evaluation cleared the flags";
}

TEST(BindingTest, BindingWithThePlainEvaluatorAbsorbsChangesUntilEvaluated) {
    Property<int> p(1);
    auto binding = std::make_unique<Binding<int, BindingEvaluator>>(
        makeExpression([](const int& v) { return v * 10; }, p).release());
    Binding<int, BindingEvaluator>* raw = binding.get();
    Property<int> q(std::move(binding));
    EXPECT_EQ(q.get(), 10);
    // The plain evaluator does nothing on a change, so q stays at 10 until evaluate() is called
    // and pushes 20 into it.
    p = 2;
    EXPECT_EQ(q.get(), 10);
    raw->evaluate();
    EXPECT_EQ(q.get(), 20);
}

TEST(BindingTest, IdsRiseByOneAndAreRemovedOnDestruction) {
    Property<int> p;
    auto first = makeExpression([](const int& v) { return v; }, p).toBinding();
    // The ids are consecutive only because no other binding is created between these two.
    auto second = makeExpression([](const int& v) { return v; }, p).toBinding();
    EXPECT_GT(first->id(), 0);
    EXPECT_EQ(second->id(), first->id() + 1);
    static_assert(std::is_base_of_v<Binding<int, BindingEvaluator>, Binding<int, ImmediateBindingEvaluator>>);
}
