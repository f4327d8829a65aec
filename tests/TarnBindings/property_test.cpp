/*
 * Exercises a value holder that announces its changes, either set directly or driven by an updater
 * it owns. A set that changes the value emits valueAboutToChange, stores, then emits valueChanged;
 * an equal value emits nothing. With an updater, outside sets throw and new values come in through
 * the function the updater was given. The remaining tests follow connections and updater through
 * destruction, move and copy: moves carry them along, copies take the value alone.
 */
#include "TarnBindings/property.h"

#include <cmath>
#include <glm/glm.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using TarnBindings::Property;
using TarnBindings::PropertyUpdater;
using TarnBindings::ReadOnlyProperty;
using testing::ElementsAre;

namespace {

// Compared in full against what(), so a change of wording in the exception must be repeated here.
constexpr const char* kReadOnly = "Cannot set value on a read-only property. This property likely holds the "
                                  "result of a binding expression.";

// Records every notification of a property as text.
template <typename T>
struct Recorder {
    // The slots capture this, so a Recorder must stay at one address and outlive any change of the
    // property it watches.
    explicit Recorder(Property<T>& property) {
        property.valueAboutToChange.connect([this](const T& oldValue, const T& newValue) {
            log.push_back("about " + std::to_string(oldValue) + "->" + std::to_string(newValue));
        });
        property.valueChanged.connect(
            [this](const T& value) { log.push_back("changed " + std::to_string(value)); });
    }
    std::vector<std::string> log;
};

// An updater driven by the test.
struct ManualUpdater : PropertyUpdater<int> {
    // The parameter hides the member of the same name; value(value) initialises the member from
    // the parameter.
    explicit ManualUpdater(int value)
        : value(value) {}
    void setUpdateFunction(UpdateFunction f) override { update = std::move(f); }
    int get() override { return value; }
    // Usable only after a property has installed its function through setUpdateFunction. The value
    // is stored first so that get() already agrees while observers run. int(v) passes a temporary,
    // which can bind to an rvalue reference where the named v could not.
    void push(int v) {
        value = v;
        update(int(v));
    }
    int value;
    UpdateFunction update;
};

} // namespace

TEST(PropertyTest, StartsValueInitialisedOrFromAValue) {
    // A default-constructed property must hold zero, null or an empty string, not an indeterminate
    // value.
    EXPECT_EQ(Property<int>().get(), 0);
    EXPECT_EQ(Property<float*>().get(), nullptr);
    EXPECT_EQ(Property<std::string>().get(), "");
    const Property<int> p(5);
    // Reads through the implicit conversion, which has to work on a const property too.
    const int& read = p;
    EXPECT_EQ(read, 5);
}

TEST(PropertyTest, ChangeEmitsAboutToChangeThenStoresThenChanged) {
    Property<int> p(1);
    std::vector<std::string> log;
    // Reading p inside both slots shows when the store happens: the old value is still there in
    // the first and the new one in the second.
    p.valueAboutToChange.connect([&](const int& oldValue, const int& newValue) {
        log.push_back("about " + std::to_string(oldValue) + "->" + std::to_string(newValue) + " stored " +
                      std::to_string(p.get()));
    });
    p.valueChanged.connect([&](const int& value) {
        log.push_back("changed " + std::to_string(value) + " stored " + std::to_string(p.get()));
    });
    p.set(2);
    p = 3;
    EXPECT_THAT(log, ElementsAre("about 1->2 stored 1", "changed 2 stored 2", "about 2->3 stored 2",
                                 "changed 3 stored 3"));
}

TEST(PropertyTest, EqualValueEmitsNothingButNaNAlwaysDoes) {
    Property<int> i(4);
    Recorder<int> ri(i);
    i.set(4);
    EXPECT_TRUE(ri.log.empty());

    Property<float> f(1.0f);
    int changes = 0;
    int aboutToChange = 0;
    f.valueChanged.connect([&](const float&) { ++changes; });
    f.valueAboutToChange.connect([&](const float&, const float&) { ++aboutToChange; });
    f = 1.0f;
    EXPECT_EQ(changes, 0);
    f = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so going from NaN to NaN counts as a second change
    // after 1.0 to NaN.
    f = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(aboutToChange, 2);
    EXPECT_TRUE(std::isnan(f.get()));
}

TEST(PropertyTest, MatricesCompareElementByElementWithNaNNeverEqual) {
    Property<glm::mat4> m(glm::mat4(1.0f));
    int changes = 0;
    m.valueChanged.connect([&](const glm::mat4&) { ++changes; });
    m = glm::mat4(1.0f);
    EXPECT_EQ(changes, 0);
    glm::mat4 withNaN(1.0f);
    // One NaN element is enough to make the whole matrix unequal to itself, so assigning the same
    // matrix twice gives two changes.
    withNaN[2][1] = std::numeric_limits<float>::quiet_NaN();
    m = withNaN;
    m = withNaN;
    EXPECT_EQ(changes, 2);
}

TEST(PropertyTest, UpdaterMakesItReadOnlyAndDrivesItsValue) {
    auto updater = std::make_unique<ManualUpdater>(10);
    // Ownership moves into the property on the next line; the raw pointer stays valid for as long
    // as p lives and is how the test pushes values.
    ManualUpdater* raw = updater.get();
    Property<int> p(std::move(updater));
    EXPECT_EQ(p.get(), 10);
    EXPECT_TRUE(p.isReadOnly());

    Recorder<int> recorder(p);
    try {
        p.set(11);
        FAIL() << "no ReadOnlyProperty";
    } catch (const ReadOnlyProperty& error) {
        EXPECT_STREQ(error.what(), kReadOnly);
    }
    EXPECT_THROW(p = 12, ReadOnlyProperty);
    EXPECT_EQ(p.get(), 10);
    // The refusal comes before any signal, so observers don't hear of a change that won't happen.
    EXPECT_TRUE(recorder.log.empty());

    // Pushed values go through the same equality check as set: 10 is already held and stays
    // silent, while 20 emits both signals.
    raw->push(10);
    raw->push(20);
    EXPECT_THAT(recorder.log, ElementsAre("about 10->20", "changed 20"));
}

TEST(PropertyTest, DestructionAnnouncesFirstThenDropsUpdaterThenSignals) {
    std::vector<std::string> log;
    // Writes to the log from its destructor, which places the end of the updater among the other
    // events.
    struct LoggingUpdater : ManualUpdater {
        explicit LoggingUpdater(std::vector<std::string>& log)
            : ManualUpdater(0)
            , log(log) {}
        ~LoggingUpdater() override { log.push_back("updater gone"); }
        std::vector<std::string>& log;
    };
    TarnBindings::ConnectionHandle changed;
    {
        // log is declared outside this block because the property's destruction still writes to
        // it.
        Property<int> p(std::make_unique<LoggingUpdater>(log));
        p.destroyed.connect([&] { log.push_back("destroyed"); });
        changed = p.valueChanged.connect([](const int&) {});
        EXPECT_TRUE(changed.isActive());
    }
    EXPECT_THAT(log, ElementsAre("destroyed", "updater gone"));
    EXPECT_FALSE(changed.isActive());
}

TEST(PropertyTest, MoveConstructionCarriesConnectionsAndAnnouncesTheNewPlace) {
    auto source = std::make_unique<Property<int>>(3);
    std::vector<std::string> log;
    const Property<int>* reported = nullptr;
    source->moved.connect([&](Property<int>& where) { reported = &where; });
    source->valueChanged.connect([&](const int& v) { log.push_back("changed " + std::to_string(v)); });

    Property<int> target(std::move(*source));
    // With the source destroyed, the checks below pass only if target took over everything it
    // needs.
    source.reset();
    EXPECT_EQ(reported, &target);
    EXPECT_EQ(target.get(), 3);
    target = 4;
    EXPECT_THAT(log, ElementsAre("changed 4"));
}

TEST(PropertyTest, MovedUpdaterDrivesTheNewProperty) {
    auto updater = std::make_unique<ManualUpdater>(1);
    ManualUpdater* raw = updater.get();
    auto source = std::make_unique<Property<int>>(std::move(updater));
    Property<int> target(std::move(*source));
    source.reset();
    // The updater was first attached to a property that no longer exists, so the move must have
    // redirected its updates to target.
    raw->push(2);
    EXPECT_EQ(target.get(), 2);
    EXPECT_THROW(target = 3, ReadOnlyProperty);
}

TEST(PropertyTest, MoveAssignmentTellsOldObserversThenKeepsOnlyTheNewOnes) {
    Property<int> target(1);
    Property<int> source(2);
    std::vector<std::string> log;
    target.moved.connect([&](Property<int>& where) {
        log.push_back(std::string("old observer told ") + (&where == &target ? "target" : "other"));
    });
    target.valueChanged.connect([&](const int&) { log.push_back("old observer changed"); });
    source.moved.connect([&](Property<int>& where) {
        log.push_back(std::string("new observer told ") + (&where == &target ? "target" : "other"));
    });
    source.valueChanged.connect(
        [&](const int& v) { log.push_back("new observer changed " + std::to_string(v)); });

    // Observers of both sides hear of the move with target's address, the old ones first. No
    // valueChanged is emitted although the value goes from 1 to 2, and the old connections are
    // gone by the time 5 is set.
    target = std::move(source);
    EXPECT_EQ(target.get(), 2);
    target = 5;
    EXPECT_THAT(
        log, ElementsAre("old observer told target", "new observer told target", "new observer changed 5"));
}

TEST(PropertyTest, CopyTakesTheValueOnlyAndCopyAssignmentIsASet) {
    Property<int> a(1);
    int aChanges = 0;
    a.valueChanged.connect([&](const int&) { ++aChanges; });
    // b starts without a's connections, so setting it to 9 leaves both the counter and a's value
    // alone.
    Property<int> b(a);
    b = 9;
    EXPECT_EQ(aChanges, 0);
    EXPECT_EQ(a.get(), 1);

    // a keeps its own connections and takes only the value, so going from 1 to 9 notifies its
    // observer once.
    a = b;
    EXPECT_EQ(a.get(), 9);
    EXPECT_EQ(aChanges, 1);

    Property<int> bound(std::make_unique<ManualUpdater>(0));
    // Copy assignment obeys the same read-only rule as set.
    EXPECT_THROW(bound = a, ReadOnlyProperty);
}
