#pragma once

#include <memory>

namespace TarnFoundation {

class AbstractPlatformEventLoop;

// What the application needs from the operating system: an event loop.
class AbstractPlatformIntegration {
public:
    virtual ~AbstractPlatformIntegration() = default;
    virtual void init() {}
    virtual std::unique_ptr<AbstractPlatformEventLoop> createPlatformEventLoop() = 0;
};

} // namespace TarnFoundation
