#include "TarnBindings/binding_evaluator.h"
#include "TarnBindings/expression.h"
#include "TarnBindings/property.h"

#include <gtest/gtest.h>
#include <memory>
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
    // Taken before any binding of this test exists, and on another thread.
    const std::shared_ptr<BindingEvaluator> held = BindingEvaluator::defaultInstance();
    std::shared_ptr<BindingEvaluator> fromThread;
    std::thread([&] { fromThread = BindingEvaluator::defaultInstance(); }).join();
    EXPECT_EQ(fromThread.get(), held.get());

    const std::size_t before = held->size();
    Property<int> p(1);
    {
        auto first = TarnBindings::makeBinding(twice, p);
        auto second = TarnBindings::makeBinding(twice, p);
        EXPECT_EQ(held->size(), before + 2) << "every binding joins the one registry";
    }
    EXPECT_EQ(held->size(), before);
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
