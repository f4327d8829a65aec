/*
 * Checks what Signal does when connections change, above all while an emission is running. Slots
 * write to local counters or vectors, which are compared after emitting, so both the calls and
 * their order count. Connections are addressed by a ConnectionHandle or by its raw id, which packs
 * an index and a generation; freed indexes are reused with a higher generation. A shared_ptr
 * captured by a slot shows through use_count() when that slot is destroyed.
 */
#include "TarnBindings/signal.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using TarnBindings::ConnectionHandle;
using TarnBindings::GenerationalIndex;
using TarnBindings::Signal;
using testing::ElementsAre;

namespace {

// Compared in full, for outdated ids and for handles of other signals alike, so the library's
// wording and this constant must change together.
constexpr const char* kNoSuchConnection =
    "Provided ConnectionHandle does not match any connection\nLikely the connection was deleted before!";

struct Receiver {
    void onValue(int value, const std::string& text) { received.push_back(text + std::to_string(value)); }
    void onConst(int value, const std::string&) const {
        ++constCalls;
        (void)value;
    }
    std::vector<std::string> received;
    mutable int constCalls = 0;
};

} // namespace

TEST(SignalTest, NeverConnectedSignalHasNoImplAndEmitsNothing) {
    Signal<int> signal;
    // Emitting comes first, so the test also shows that emission does not create the impl.
    signal.emit(1);
    EXPECT_FALSE(signal.hasImpl());
    EXPECT_FALSE(signal.isConnectionActive(0));
}

TEST(SignalTest, CallsSlotsInConnectionOrderWithTheArguments) {
    Signal<int, const std::string&> signal;
    std::vector<std::string> calls;
    signal.connect([&](int v, const std::string& s) { calls.push_back("a" + s + std::to_string(v)); });
    signal.connect([&](int v, const std::string& s) { calls.push_back("b" + s + std::to_string(v)); });
    signal.emit(7, "x");
    EXPECT_THAT(calls, ElementsAre("ax7", "bx7"));
}

TEST(SignalTest, ConnectsMemberFunctions) {
    Signal<int, const std::string&> signal;
    Receiver receiver;
    signal.connect(&Receiver::onValue, &receiver);
    const Receiver& constReceiver = receiver;
    signal.connect(&Receiver::onConst, &constReceiver);
    signal.emit(3, "n");
    signal.emit(4, "m");
    EXPECT_THAT(receiver.received, ElementsAre("n3", "m4"));
    EXPECT_EQ(receiver.constCalls, 2);
}

TEST(SignalTest, SlotDisconnectingALaterSlotPreventsItsCall) {
    Signal<> signal;
    std::vector<int> calls;
    // Captured by reference in the first slot and assigned after that slot is connected; at
    // emission it names the next connection, which is gone before the loop gets there.
    ConnectionHandle later;
    signal.connect([&] {
        calls.push_back(0);
        later.disconnect();
    });
    later = signal.connect([&] { calls.push_back(1); });
    signal.emit();
    EXPECT_THAT(calls, ElementsAre(0));
}

TEST(SignalTest, SlotConnectedDuringEmissionIsCalledOnlyIfItReusedAnIndexNotYetReached) {
    // Appended at the end: not called in this emission.
    {
        Signal<> signal;
        std::vector<int> calls;
        signal.connect([&] {
            calls.push_back(0);
            signal.connect([&] { calls.push_back(99); });
        });
        signal.emit();
        EXPECT_THAT(calls, ElementsAre(0));
    }
    // Reusing freed index 1, which the loop reaches after the connecting slot.
    {
        Signal<> signal;
        std::vector<int> calls;
        signal.connect([&] {
            calls.push_back(0);
            signal.connect([&] { calls.push_back(1); });
        });
        // Holds index 1 between two lasting slots. Once freed, it is taken by the connect() in the
        // running slot; the loop is still at index 0, so the calls are 0, 1, 2.
        ConnectionHandle freed = signal.connect([] {});
        signal.connect([&] { calls.push_back(2); });
        freed.disconnect();
        signal.emit();
        EXPECT_THAT(calls, ElementsAre(0, 1, 2));
    }
}

TEST(SignalTest, SlotMayDisconnectItselfAndConnectManyWhileRunning) {
    // The running slot must still find its captures after its own connection
    // is gone and after the slot array has grown (checked by the sanitizers).
    Signal<> signal;
    std::vector<int> log;
    auto payload = std::make_shared<int>(42);
    ConnectionHandle self;
    // The payload is captured by value, so reading it after the disconnect touches the slot's own
    // storage. The handle must be captured by reference, since connect() returns it after the
    // lambda is built.
    self = signal.connect([&, payload] {
        self.disconnect();
        for (int i = 0; i < 64; ++i) {
            signal.connect([] {});
        }
        log.push_back(*payload);
    });
    signal.emit();
    signal.emit();
    EXPECT_THAT(log, ElementsAre(42));
    EXPECT_EQ(payload.use_count(), 1) << "the parked slot is released after the emission";
}

TEST(SignalTest, SlotMayDestroyItsOwnSignal) {
    auto signal = std::make_unique<Signal<int>>();
    std::vector<int> calls;
    ConnectionHandle survivor;
    signal->connect([&](int v) {
        calls.push_back(v);
        // Destroys the signal while its emit() is still on the stack. The slot's captures must
        // survive for the next push, and emit() must then stop; going on would add 101.
        signal.reset();
        calls.push_back(v + 1);
    });
    survivor = signal->connect([&](int v) { calls.push_back(v + 100); });
    signal->emit(1);
    EXPECT_THAT(calls, ElementsAre(1, 2)) << "the later slot went with the signal";
    EXPECT_FALSE(survivor.isActive());
    survivor.disconnect();
}

TEST(SignalTest, RepeatedDisconnectIsHarmlessAndCopiesSeeIt) {
    Signal<> signal;
    int calls = 0;
    ConnectionHandle handle = signal.connect([&] { ++calls; });
    ConnectionHandle copy = handle;
    EXPECT_TRUE(copy.isActive());

    handle.disconnect();
    handle.disconnect();
    // The raw id takes another path than the handle and must accept a connection that is already
    // gone as well.
    signal.disconnect(copy.id());
    EXPECT_FALSE(copy.isActive());
    copy.disconnect();
    signal.emit();
    EXPECT_EQ(calls, 0);
}

TEST(SignalTest, HandlesOutliveTheirSignal) {
    ConnectionHandle handle;
    {
        Signal<int> signal;
        handle = signal.connect([](int) {});
        EXPECT_TRUE(handle.isActive());
    }
    EXPECT_FALSE(handle.isActive());
    handle.disconnect();
    EXPECT_FALSE(handle.isActive());
}

TEST(SignalTest, OldHandleNeverReachesTheConnectionThatReusedItsIndex) {
    Signal<> signal;
    int newCalls = 0;
    ConnectionHandle old = signal.connect([] {});
    // Taken before the disconnect for comparison: reuse keeps the index and raises the generation
    // by one, so the old and new ids differ although they name the same position.
    const auto oldIndex = GenerationalIndex::fromId(old.id());
    old.disconnect();
    ConnectionHandle renewed = signal.connect([&] { ++newCalls; });
    const auto newIndex = GenerationalIndex::fromId(renewed.id());
    EXPECT_EQ(newIndex.index, oldIndex.index);
    EXPECT_EQ(newIndex.generation, oldIndex.generation + 1);

    ConnectionHandle stale(old);
    EXPECT_FALSE(signal.isConnectionActive(stale.id()));
    // Blocking and asking about a block throw for a missing connection, while isConnectionActive()
    // and disconnect() accept the same outdated id without an error.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { signal.blockConnection(stale.id(), true); },
             [&] { (void)signal.isConnectionBlocked(stale.id()); },
         }) {
        try {
            call();
            FAIL() << "no out-of-range error";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), kNoSuchConnection);
        }
    }
    signal.disconnect(stale.id());
    signal.emit();
    EXPECT_EQ(newCalls, 1);
    EXPECT_TRUE(renewed.isActive());
}

// Handles that name no connection of the signal they are used on: every
// signal numbers its connections from 0, so their ids match the first one.
struct ForeignHandleCase {
    const char* name;
    // The signal passed in outlives the test's use of the handle, so no case depends on a
    // destroyed signal.
    std::function<ConnectionHandle(Signal<>& other)> make;
    friend void PrintTo(const ForeignHandleCase& c, std::ostream* out) { *out << c.name; }
};

class ForeignHandleTest : public testing::TestWithParam<ForeignHandleCase> {};

TEST_P(ForeignHandleTest, NeverTouchesAConnectionOfThisSignal) {
    Signal<> other;
    Signal<> signal;
    int calls = 0;
    const ConnectionHandle own = signal.connect([&] { ++calls; });
    const ConnectionHandle foreign = GetParam().make(other);
    // With equal ids, a lookup by id alone would find `own`; the overloads taking a handle must
    // also check which signal it belongs to.
    ASSERT_EQ(foreign.id(), own.id()) << "the case must collide with the connection it could hit";

    for (const auto& call : std::vector<std::function<void()>>{
             [&] { signal.blockConnection(foreign, true); },
             [&] { (void)signal.isConnectionBlocked(foreign); },
         }) {
        try {
            call();
            FAIL() << "no out-of-range error";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), kNoSuchConnection);
        }
    }
    signal.disconnect(foreign);
    EXPECT_TRUE(own.isActive());
    EXPECT_FALSE(signal.isConnectionBlocked(own));
    signal.emit();
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ForeignHandleTest,
    testing::Values(ForeignHandleCase{"DefaultConstructed", [](Signal<>&) { return ConnectionHandle(); }},
                    ForeignHandleCase{"OfAnotherSignal",
                                      [](Signal<>& other) { return other.connect([] {}); }},
                    ForeignHandleCase{"OfAnotherSignalAlreadyDisconnected",
                                      [](Signal<>& other) {
                                          // The handle keeps its id after the disconnect, which
                                          // the id check in the test depends on.
                                          ConnectionHandle handle = other.connect([] {});
                                          other.disconnect(handle.id());
                                          return handle;
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalTest, OwnHandleStillReachesItsConnectionAfterTheSignalMoved) {
    Signal<> source;
    int calls = 0;
    const ConnectionHandle handle = source.connect([&] { ++calls; });
    Signal<> moved(std::move(source));
    // The handle was issued by `source`, yet `moved` must accept it, so the check for foreign
    // handles has to follow the connections when they move. The result is the state before the
    // call, hence false.
    EXPECT_FALSE(moved.blockConnection(handle, true));
    moved.emit();
    EXPECT_EQ(calls, 0);
    moved.disconnect(handle);
    EXPECT_FALSE(handle.isActive());
}

TEST(SignalTest, BlockingOnAnUnconnectedSignalRaisesOutOfRange) {
    Signal<> signal;
    EXPECT_THROW(signal.blockConnection(0, true), std::out_of_range);
    EXPECT_THROW((void)signal.isConnectionBlocked(0), std::out_of_range);
}

TEST(SignalTest, BlockedConnectionIsSkippedAndKeepsItsPlace) {
    Signal<> signal;
    std::vector<int> calls;
    signal.connect([&] { calls.push_back(0); });
    ConnectionHandle middle = signal.connect([&] { calls.push_back(1); });
    signal.connect([&] { calls.push_back(2); });

    // blockConnection() returns the previous state: false here, true when the block is lifted. The
    // first emission adds 0 and 2, the second 0, 1 and 2.
    EXPECT_FALSE(signal.blockConnection(middle, true));
    EXPECT_TRUE(signal.isConnectionBlocked(middle));
    EXPECT_TRUE(middle.isActive());
    signal.emit();
    EXPECT_TRUE(signal.blockConnection(middle, false));
    signal.emit();
    EXPECT_THAT(calls, ElementsAre(0, 2, 0, 1, 2));
}

TEST(SignalTest, ExceptionFromASlotStopsTheEmissionAndReachesTheEmitter) {
    Signal<> signal;
    std::vector<int> calls;
    signal.connect([&] { calls.push_back(0); });
    signal.connect([] { throw std::runtime_error("slot failed"); });
    signal.connect([&] { calls.push_back(2); });
    EXPECT_THROW(signal.emit(), std::runtime_error);
    EXPECT_THAT(calls, ElementsAre(0));
}

TEST(SignalTest, EmptyCallableRaisesBadFunctionCall) {
    {
        Signal<> signal;
        // connect() accepts an empty callable, and a null function pointer below; the error
        // appears when the slot is called.
        signal.connect(std::function<void()>());
        EXPECT_THROW(signal.emit(), std::bad_function_call);
    }
    {
        Signal<int> signal;
        void (*none)(int) = nullptr;
        signal.connect(none);
        EXPECT_THROW(signal.emit(1), std::bad_function_call);
    }
}

TEST(SignalTest, SlotDisconnectedInANestedEmissionLivesUntilTheOutermostEnds) {
    Signal<int> signal;
    std::vector<int> log;
    auto payload = std::make_shared<int>(7);
    ConnectionHandle self;
    self = signal.connect([&, payload](int depth) {
        if (depth == 0) {
            // emit(0) enters the slot, emits 1, and the inner call disconnects it. Releasing it
            // when the inner emission ends would destroy the lambda that the outer call is still
            // running. Two owners remain, so the log gets 7 + 2 = 9.
            signal.emit(1);
            // The inner emission disconnected this slot; its captures are still here.
            log.push_back(*payload + static_cast<int>(payload.use_count()));
        } else {
            self.disconnect();
        }
    });
    signal.emit(0);
    EXPECT_THAT(log, ElementsAre(7 + 2)) << "held by the parked slot and by the test";
    EXPECT_EQ(payload.use_count(), 1);
}

TEST(SignalTest, SlotThatDisconnectsItselfAndThrowsIsStillReleased) {
    Signal<> signal;
    auto payload = std::make_shared<int>(0);
    int calls = 0;
    ConnectionHandle self;
    self = signal.connect([&, payload] {
        // The slot is parked by its own disconnect and then left by an exception, so the release
        // must also happen while emit() unwinds; otherwise use_count() would stay at 2.
        self.disconnect();
        throw std::runtime_error("slot failed");
    });
    signal.connect([&] { ++calls; });
    EXPECT_THROW(signal.emit(), std::runtime_error);
    EXPECT_EQ(payload.use_count(), 1);
    signal.emit();
    EXPECT_EQ(calls, 1) << "the signal emits normally after an emission that threw";
}

TEST(SignalTest, DisconnectAllEndsEveryConnection) {
    Signal<int> signal;
    int calls = 0;
    ConnectionHandle a = signal.connect([&](int) { ++calls; });
    ConnectionHandle b = signal.connect([&](int) { ++calls; });
    signal.disconnectAll();
    signal.emit(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(b.isActive());
}

TEST(SignalTest, MovedSignalKeepsConnectionsAndHandles) {
    Signal<int> source;
    int sum = 0;
    ConnectionHandle handle = source.connect([&](int v) { sum += v; });
    Signal<int> target(std::move(source));
    target.emit(5);
    EXPECT_TRUE(handle.isActive());

    Signal<int> other;
    ConnectionHandle dropped = other.connect([&](int) { sum += 100; });
    // Move assignment ends the connections `other` had, so the slot adding 100 is gone, and takes
    // over those of `target`. The sum is 5 before the move plus 1 after it.
    other = std::move(target);
    EXPECT_FALSE(dropped.isActive());
    other.emit(1);
    EXPECT_EQ(sum, 6);
}
