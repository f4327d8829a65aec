#pragma once

#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"

#include <chrono>
#include <memory>

namespace TarnFoundation {

class AbstractPlatformTimer;

// A repeating timer driven by the application's event loop: while `running`,
// `timeout` is emitted every `interval` (in whole milliseconds; the platform
// timer rounds a part of one up). Needs a CoreApplication at construction.
class Timer : public Object {
public:
    Timer();
    ~Timer() override;

    void start() { running = true; }
    void start(std::chrono::microseconds newInterval) {
        interval = newInterval;
        running = true;
    }
    void stop() { running = false; }

    TarnBindings::Property<std::chrono::microseconds> interval{std::chrono::microseconds(0)};
    TarnBindings::Property<bool> running{false};
    TarnBindings::Signal<> timeout;

private:
    // Declared last so that it goes first, while the properties it follows
    // still exist.
    std::unique_ptr<AbstractPlatformTimer> m_platformTimer;
};

} // namespace TarnFoundation
