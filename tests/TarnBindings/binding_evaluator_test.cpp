#include "TarnBindings/binding_evaluator.h"
#include "TarnBindings/expression.h"
#include "TarnBindings/property.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using TarnBindings::BindingEvaluator;
using TarnBindings::makeBoundProperty;
using TarnBindings::Property;

namespace {

int twice(const int& v) {
    return 2 * v;
}

} // namespace

// Runs first in this program: no binding exists before it.
TEST(BindingEvaluatorTest, FirstBindingsGetIdsOneTwoThree) {
    Property<int> p(1);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        auto binding = TarnBindings::makeBinding(twice, p);
        ids.push_back(binding->id());
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST(BindingEvaluatorTest, DefaultInstanceIsOneForTheProcess) {
    EXPECT_EQ(BindingEvaluator::defaultInstance(), BindingEvaluator::defaultInstance());
}

// Each thread keeps its own properties and bindings, as the library asks; only
// the process-wide registry is shared between them.
TEST(BindingEvaluatorTest, ThreadsWithTheirOwnBindingsShareTheRegistrySafely) {
    const std::size_t before = BindingEvaluator::defaultInstance()->size();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            Property<int> source(1);
            for (int i = 0; i < 200; ++i) {
                Property<int> bound = makeBoundProperty(twice, source);
                source = i;
                EXPECT_EQ(bound.get(), 2 * i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(BindingEvaluator::defaultInstance()->size(), before);
}
