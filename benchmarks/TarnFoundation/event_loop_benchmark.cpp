#include "TarnFoundation/core_application.h"
#include "TarnFoundation/event.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/update_event.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

class Counter : public TarnFoundation::EventReceiver {
public:
    void event(TarnFoundation::EventReceiver*, TarnFoundation::Event*) override { ++count; }
    long count = 0;
};

// An empty pass: what every turn of the host's loop costs when the engine has
// nothing queued (one poll of the wake-up descriptor).
void emptyPass(benchmark::State& state) {
    TarnFoundation::CoreApplication app;
    for (auto _ : state) {
        app.processEvents(0);
    }
}

// One engine frame's worth of framework work: the engine posts its update
// event, the next pass delivers it through the filters.
void postAndDeliverUpdate(benchmark::State& state) {
    TarnFoundation::CoreApplication app;
    Counter target;
    Counter filter;
    app.postman().addFilter(&filter);
    for (auto _ : state) {
        app.postEvent(&target, std::make_unique<TarnFoundation::UpdateEvent>());
        app.processEvents(0);
    }
    app.postman().removeFilter(&filter);
    benchmark::DoNotOptimize(target.count);
}

} // namespace

BENCHMARK(emptyPass);
BENCHMARK(postAndDeliverUpdate);
