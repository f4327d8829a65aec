/*
 * Carries a timer's integer id, fixed at construction, under the EventType::Timer tag.
 */
#pragma once

#include "TarnFoundation/event.h"

namespace TarnFoundation {

class TimerEvent : public Event {
public:
    explicit TimerEvent(int timerId) noexcept
        : Event(EventType::Timer)
        , m_timerId(timerId) {}

    int timerId() const noexcept { return m_timerId; }

private:
    int m_timerId;
};

} // namespace TarnFoundation
