#pragma once

#include "TarnBindings/signal.h"
#include "TarnFoundation/event_receiver.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace TarnFoundation {

class Event;
class TimerEvent;

// A node of the object tree. A parent owns its children and destroys them
// last-first, announcing each removal before the child goes.
class Object : public EventReceiver {
public:
    Object() = default;
    ~Object() override;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Takes ownership of `child` and returns it.
    Object* addChild(std::unique_ptr<Object> child);

    template <typename T>
    requires std::is_base_of_v<Object, T> T* addChild(std::unique_ptr<T> child) {
        return static_cast<T*>(addChild(std::unique_ptr<Object>(std::move(child))));
    }

    // Takes `child` out of the tree and hands it back; none if it is not ours.
    std::unique_ptr<Object> takeChild(Object* child);

    Object* parent() const noexcept { return m_parent; }
    const std::vector<std::unique_ptr<Object>>& children() const noexcept { return m_children; }

    const std::string& objectName() const noexcept { return m_objectName; }
    void setObjectName(std::string name) { m_objectName = std::move(name); }

    // Handles only events aimed at this object: timer events go to
    // timerEvent, user events to userEvent, everything else is ignored.
    void event(EventReceiver* target, Event* event) override;

    TarnBindings::Signal<Object*, Object*> parentChanged; // (object, new parent)
    TarnBindings::Signal<Object*, Object*> childAdded;    // (parent, child)
    TarnBindings::Signal<Object*, Object*> childRemoved;  // (parent, child)

protected:
    virtual void timerEvent(TimerEvent* event);
    virtual void userEvent(Event* event);

private:
    Object* m_parent = nullptr;
    std::vector<std::unique_ptr<Object>> m_children;
    std::string m_objectName;
};

} // namespace TarnFoundation
