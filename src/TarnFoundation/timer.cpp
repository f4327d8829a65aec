/*
 * Asks the application's event loop for a platform timer bound to this Timer; without an
 * application or a loop, m_platformTimer stays null.
 */
#include "TarnFoundation/timer.h"

#include "TarnFoundation/core_application.h"
#include "TarnFoundation/platform/abstract_platform_event_loop.h"
#include "TarnFoundation/platform/abstract_platform_timer.h"

namespace TarnFoundation {

Timer::Timer() {
    if (CoreApplication* app = CoreApplication::instance(); app && app->eventLoop()) {
        m_platformTimer = app->eventLoop()->createPlatformTimer(this);
    }
}

// Defined here because unique_ptr needs the complete AbstractPlatformTimer to delete it.
Timer::~Timer() = default;

} // namespace TarnFoundation
