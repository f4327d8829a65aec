#pragma once

namespace TarnFoundation {

class Timer;

// The operating system's timer behind a framework Timer. It follows the
// timer's running state and interval on its own.
class AbstractPlatformTimer {
public:
    virtual ~AbstractPlatformTimer() = default;
};

} // namespace TarnFoundation
