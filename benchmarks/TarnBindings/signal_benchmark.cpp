// Every case runs once per library so that the ratio table compares like with
// like: the same slot body, the same number of slots, the same change pattern.

#include "TarnBindings/expression.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "qt_counterparts.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <sigc++/sigc++.h>
#include <vector>

namespace {

// Shared by all benchmarks and not reset between them, so its value carries no result; it only
// gives the slots something to write to.
int g_sink = 0;

void slotBody(int value) {
    g_sink += value;
}

// ---- emit to N slots ------------------------------------------------------

void emitStdFunction(benchmark::State& state) {
    // Builds N separate std::function objects from the same function, so each pass of the timed
    // loop makes N indirect calls.
    std::vector<std::function<void(int)>> slots(static_cast<std::size_t>(state.range(0)), slotBody);
    int i = 0;
    for (auto _ : state) {
        for (auto& slot : slots) {
            slot(i);
        }
        ++i;
    }
}

void emitTarn(benchmark::State& state) {
    TarnBindings::Signal<int> signal;
    // Connecting happens before the loop over state, which is the only part that is timed, so the
    // measurement covers emission alone.
    for (int s = 0; s < state.range(0); ++s) {
        signal.connect(slotBody);
    }
    int i = 0;
    for (auto _ : state) {
        signal.emit(i++);
    }
}

void emitBoost(benchmark::State& state) {
    boost::signals2::signal<void(int)> signal;
    for (int s = 0; s < state.range(0); ++s) {
        signal.connect(slotBody);
    }
    int i = 0;
    for (auto _ : state) {
        signal(i++);
    }
}

void emitSigc(benchmark::State& state) {
    sigc::signal<void(int)> signal;
    for (int s = 0; s < state.range(0); ++s) {
        signal.connect(sigc::ptr_fun(slotBody));
    }
    int i = 0;
    for (auto _ : state) {
        signal.emit(i++);
    }
}

void emitQt(benchmark::State& state) {
    QtSender sender;
    QObject context;
    for (int s = 0; s < state.range(0); ++s) {
        // A direct connection runs the slot inside the emit call. A queued one would need an event
        // loop, which this program does not run, and slotBody would not be called. The context
        // object must live as long as the connection is wanted, since Qt drops the connection with
        // it.
        QObject::connect(&sender, &QtSender::fired, &context, slotBody, Qt::DirectConnection);
    }
    int i = 0;
    for (auto _ : state) {
        Q_EMIT sender.fired(i++);
    }
}

// ---- connect + disconnect -------------------------------------------------

void connectStdFunction(benchmark::State& state) {
    std::vector<std::function<void(int)>> slots;
    // With room for one element reserved up front, no iteration makes the vector grow, the first
    // included. What remains is constructing and destroying one std::function.
    slots.reserve(1);
    for (auto _ : state) {
        slots.emplace_back(slotBody);
        slots.pop_back();
    }
}

void connectTarn(benchmark::State& state) {
    TarnBindings::Signal<int> signal;
    for (auto _ : state) {
        // Each iteration disconnects what it connected, so the number of slots does not build up
        // over the run and late iterations do the same work as early ones.
        TarnBindings::ConnectionHandle handle = signal.connect(slotBody);
        handle.disconnect();
    }
}

void connectBoost(benchmark::State& state) {
    boost::signals2::signal<void(int)> signal;
    for (auto _ : state) {
        boost::signals2::connection connection = signal.connect(slotBody);
        connection.disconnect();
    }
}

void connectSigc(benchmark::State& state) {
    sigc::signal<void(int)> signal;
    for (auto _ : state) {
        sigc::connection connection = signal.connect(sigc::ptr_fun(slotBody));
        connection.disconnect();
    }
}

void connectQt(benchmark::State& state) {
    QtSender sender;
    QObject context;
    for (auto _ : state) {
        auto connection =
            QObject::connect(&sender, &QtSender::fired, &context, slotBody, Qt::DirectConnection);
        // Disconnecting through the returned connection object removes just this one connection,
        // with no matching by sender, signal and receiver.
        QObject::disconnect(connection);
    }
}

// ---- property set with one observer ----------------------------------------

// The floor: a value and a loop over std::function observers.
struct PlainValue {
    void set(int v) {
        if (v == value) {
            return;
        }
        // The value is stored before the observers run because the recompute lambda in
        // bindingStdFunction ignores its argument and reads the members instead. Notifying first
        // would make it add the old value.
        value = v;
        for (auto& observer : observers) {
            observer(value);
        }
    }
    int value = 0;
    std::vector<std::function<void(int)>> observers;
};

// Gives the Boost and sigc++ signals the same setter as PlainValue. It relies only on Sig being
// default constructible and callable with an int, while users connect directly to `changed`, so
// one template serves both libraries.
template <typename Sig>
struct SignalValue {
    void set(int v) {
        if (v == value) {
            return;
        }
        value = v;
        changed(value);
    }
    int value = 0;
    Sig changed;
};
using BoostValue = SignalValue<boost::signals2::signal<void(int)>>;
using SigcValue = SignalValue<sigc::signal<void(int)>>;

void propertyStdFunction(benchmark::State& state) {
    PlainValue value;
    value.observers.emplace_back(slotBody);
    // Starts at 1 because the value starts at 0: setting 0 first would hit the early return and
    // notify nobody. From here on every set is a real change and reaches the observer.
    int i = 1;
    for (auto _ : state) {
        value.set(i++);
    }
}

void propertyTarn(benchmark::State& state) {
    TarnBindings::Property<int> property;
    // The observer takes the value by const reference here, and the lambda hands it on to the same
    // slotBody that the other variants use.
    property.valueChanged.connect([](const int& v) { slotBody(v); });
    int i = 1;
    for (auto _ : state) {
        property.set(i++);
    }
}

void propertyBoost(benchmark::State& state) {
    BoostValue value;
    value.changed.connect(slotBody);
    int i = 1;
    for (auto _ : state) {
        value.set(i++);
    }
}

void propertySigc(benchmark::State& state) {
    SigcValue value;
    value.changed.connect(sigc::ptr_fun(slotBody));
    int i = 1;
    for (auto _ : state) {
        value.set(i++);
    }
}

void propertyQt(benchmark::State& state) {
    QtValue value;
    QObject context;
    // Connected directly, so slotBody has run by the time setValue returns, as in the other
    // variants.
    QObject::connect(&value, &QtValue::valueChanged, &context, slotBody, Qt::DirectConnection);
    int i = 1;
    for (auto _ : state) {
        value.setValue(i++);
    }
}

// ---- a value computed from two sources, kept up to date --------------------

int add(const int& a, const int& b) {
    return a + b;
}

void bindingStdFunction(benchmark::State& state) {
    PlainValue a, b, sum;
    // Holds references to the three locals, which are declared before it and outlive the loop. The
    // observers store copies of the lambda, but those copies still refer to the same a, b and sum.
    const auto recompute = [&](int) { sum.set(add(a.value, b.value)); };
    a.observers.emplace_back(recompute);
    b.observers.emplace_back(recompute);
    int i = 1;
    for (auto _ : state) {
        // Only a changes while b stays 0, so each set triggers one recompute: a.set(3) calls
        // sum.set(3 + 0). The sum has no observers, and the chain ends there.
        a.set(i++);
    }
    g_sink += sum.value;
}

void bindingTarn(benchmark::State& state) {
    TarnBindings::Property<int> a, b;
    // The binding is made once, outside the timed loop, from the same add function that the
    // hand-written variants call in their lambdas.
    TarnBindings::Property<int> sum = TarnBindings::makeBoundProperty(add, a, b);
    int i = 1;
    for (auto _ : state) {
        a.set(i++);
    }
    // Reading the sum after the loop uses the computed result, as the other binding variants do.
    g_sink += sum.get();
}

// Needs a Value with `value`, `set` and a connectable `changed`, which SignalValue provides;
// PlainValue has an observer list instead and gets its own function.
template <typename Value>
void bindingWithSignals(benchmark::State& state) {
    Value a, b, sum;
    const auto recompute = [&](int) { sum.set(add(a.value, b.value)); };
    a.changed.connect(recompute);
    b.changed.connect(recompute);
    int i = 1;
    for (auto _ : state) {
        a.set(i++);
    }
    g_sink += sum.value;
}

void bindingQt(benchmark::State& state) {
    QtValue a, b, sum;
    QObject context;
    const auto recompute = [&](int) { sum.setValue(add(a.value(), b.value())); };
    // Both sources share one context and one lambda. Being direct, the connection updates sum
    // before a.setValue returns, so no update is left pending at the end of an iteration.
    QObject::connect(&a, &QtValue::valueChanged, &context, recompute, Qt::DirectConnection);
    QObject::connect(&b, &QtValue::valueChanged, &context, recompute, Qt::DirectConnection);
    int i = 1;
    for (auto _ : state) {
        a.setValue(i++);
    }
    g_sink += sum.value();
}

} // namespace

// The name decides the place in the ratio table: the part before the slash is the row, the next
// part the column. All variants of a case must spell the row alike, and the floor must be called
// std_function. Arg sets the slot count and is appended, giving "emit_1_slot/std_function/1".
BENCHMARK(emitStdFunction)->Name("emit_1_slot/std_function")->Arg(1);
BENCHMARK(emitTarn)->Name("emit_1_slot/tarn")->Arg(1);
BENCHMARK(emitBoost)->Name("emit_1_slot/boost_signals2")->Arg(1);
BENCHMARK(emitSigc)->Name("emit_1_slot/sigcpp3")->Arg(1);
BENCHMARK(emitQt)->Name("emit_1_slot/qt_direct")->Arg(1);

BENCHMARK(emitStdFunction)->Name("emit_8_slots/std_function")->Arg(8);
BENCHMARK(emitTarn)->Name("emit_8_slots/tarn")->Arg(8);
BENCHMARK(emitBoost)->Name("emit_8_slots/boost_signals2")->Arg(8);
BENCHMARK(emitSigc)->Name("emit_8_slots/sigcpp3")->Arg(8);
BENCHMARK(emitQt)->Name("emit_8_slots/qt_direct")->Arg(8);

BENCHMARK(connectStdFunction)->Name("connect_disconnect/std_function");
BENCHMARK(connectTarn)->Name("connect_disconnect/tarn");
BENCHMARK(connectBoost)->Name("connect_disconnect/boost_signals2");
BENCHMARK(connectSigc)->Name("connect_disconnect/sigcpp3");
BENCHMARK(connectQt)->Name("connect_disconnect/qt_direct");

BENCHMARK(propertyStdFunction)->Name("property_set/std_function");
BENCHMARK(propertyTarn)->Name("property_set/tarn");
BENCHMARK(propertyBoost)->Name("property_set/boost_signals2");
BENCHMARK(propertySigc)->Name("property_set/sigcpp3");
BENCHMARK(propertyQt)->Name("property_set/qt_direct");

BENCHMARK(bindingStdFunction)->Name("binding_2_sources/std_function");
BENCHMARK(bindingTarn)->Name("binding_2_sources/tarn");
// The instantiations differ only in signal type, so both rows time the same setter and recompute
// code.
BENCHMARK(bindingWithSignals<BoostValue>)->Name("binding_2_sources/boost_signals2");
BENCHMARK(bindingWithSignals<SigcValue>)->Name("binding_2_sources/sigcpp3");
BENCHMARK(bindingQt)->Name("binding_2_sources/qt_direct");

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the flags it knows out of argv, so whatever is left is a
    // mistake and ends the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    // Passing the reporter replaces the default console one; its Finalize prints the ratio table
    // after the last benchmark.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
