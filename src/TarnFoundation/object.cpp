/*
 * Keeps the object tree and sorts incoming events by type. Links between parent and child are
 * changed around the signals in a fixed order, which decides what listeners see.
 */
#include "TarnFoundation/object.h"

#include "TarnFoundation/event.h"
#include "TarnFoundation/timer_event.h"

#include <algorithm>

namespace TarnFoundation {

Object::~Object() {
    while (!m_children.empty()) {
        // The child has left the list but is still alive while listeners run. Derived parts of
        // this object are already destroyed by then.
        std::unique_ptr<Object> child = std::move(m_children.back());
        m_children.pop_back();
        childRemoved.emit(this, child.get());
        child.reset();
    }
}

Object* Object::addChild(std::unique_ptr<Object> child) {
    Object* raw = child.get();
    if (!raw) {
        return nullptr;
    }
    raw->m_parent = this;
    m_children.push_back(std::move(child));
    raw->parentChanged.emit(raw, this);
    childAdded.emit(this, raw);
    return raw;
}

std::unique_ptr<Object> Object::takeChild(Object* child) {
    const auto it =
        std::find_if(m_children.begin(), m_children.end(),
                     [child](const std::unique_ptr<Object>& owned) { return owned.get() == child; });
    if (it == m_children.end()) {
        return nullptr;
    }
    std::unique_ptr<Object> owned = std::move(*it);
    m_children.erase(it);
    // Listeners of childRemoved still see the old parent in child->parent(); it is cleared only
    // afterwards, before parentChanged.
    childRemoved.emit(this, child);
    child->m_parent = nullptr;
    child->parentChanged.emit(child, nullptr);
    return owned;
}

void Object::event(EventReceiver* target, Event* event) {
    if (target != this || !event) {
        return;
    }
    // The cast trusts the type number, so only a TimerEvent may carry Timer. Type 4096 reaches
    // userEvent, while 5 is dropped.
    if (event->type() == EventType::Timer) {
        timerEvent(static_cast<TimerEvent*>(event));
    } else if (event->type() >= EventType::User) {
        userEvent(event);
    }
}

void Object::timerEvent(TimerEvent*) {}

void Object::userEvent(Event*) {}

} // namespace TarnFoundation
