#pragma once

#include "TarnBindings/property_updater.h"
#include "TarnBindings/signal.h"

#include <memory>
#include <stdexcept>
#include <utility>

// See signal.h: Qt's `emit` macro must not reach our calls below.
#pragma push_macro("emit")
#undef emit

namespace TarnBindings {

class ReadOnlyProperty : public std::runtime_error {
public:
    ReadOnlyProperty()
        : std::runtime_error(
              "Cannot set value on a read-only property. This property likely holds the result of "
              "a binding expression.") {}
};

// An observable value. Setting a value equal (by T's ==) to the current one
// notifies nobody; a NaN never equals anything, so it always notifies. A
// property constructed from an updater is read-only and follows the updater.
template <typename T>
class Property {
public:
    Property()
        : m_value{} {}

    // Implicit so that option records can initialise their properties from
    // plain values.
    Property(const T& value)
        : m_value(value) {}
    Property(T&& value)
        : m_value(std::move(value)) {}

    explicit Property(std::unique_ptr<PropertyUpdater<T>> updater)
        : m_value{}
        , m_updater(std::move(updater)) {
        if (m_updater) {
            attachUpdater();
            m_value = m_updater->get();
        }
    }

    // A copy takes the value only: connections and any binding stay with the
    // original.
    Property(const Property& other)
        : m_value(other.m_value) {}

    // Copy assignment is a set, with its read-only check and notifications.
    Property& operator=(const Property& other) {
        if (this != &other) {
            set(other.m_value);
        }
        return *this;
    }

    // The new property takes the value, the connections and any updater of
    // `other`, then announces its new location through `moved`.
    Property(Property&& other)
        : m_value(std::move(other.m_value))
        , valueAboutToChange(std::move(other.valueAboutToChange))
        , valueChanged(std::move(other.valueChanged))
        , moved(std::move(other.moved))
        , destroyed(std::move(other.destroyed))
        , m_updater(std::move(other.m_updater)) {
        attachUpdater();
        moved.emit(*this);
    }

    // The property in this place becomes `other`: observers of the old one are
    // told (through `moved`, with this same location) and then dropped;
    // observers of `other` are told of the new location and kept.
    Property& operator=(Property&& other) {
        if (this == &other) {
            return *this;
        }
        moved.emit(*this);
        m_updater = std::move(other.m_updater);
        attachUpdater();
        m_value = std::move(other.m_value);
        destroyed = std::move(other.destroyed);
        moved = std::move(other.moved);
        valueChanged = std::move(other.valueChanged);
        valueAboutToChange = std::move(other.valueAboutToChange);
        moved.emit(*this);
        return *this;
    }

    Property& operator=(const T& value) {
        set(value);
        return *this;
    }
    Property& operator=(T&& value) {
        set(std::move(value));
        return *this;
    }

    ~Property() {
        destroyed.emit();
        // A binding unregisters and drops its expression before our signals go.
        m_updater.reset();
        // The signals then disconnect in reverse member order: destroyed, moved,
        // valueChanged, valueAboutToChange.
    }

    const T& get() const noexcept { return m_value; }
    operator const T&() const noexcept { return m_value; }

    void set(const T& value) {
        throwIfReadOnly();
        setInternal(value);
    }
    void set(T&& value) {
        throwIfReadOnly();
        setInternal(std::move(value));
    }

    bool isReadOnly() const noexcept { return m_updater != nullptr; }

private:
    T m_value;

public:
    Signal<const T&, const T&> valueAboutToChange;
    Signal<const T&> valueChanged;
    Signal<Property&> moved;
    Signal<> destroyed;

private:
    void throwIfReadOnly() const {
        if (m_updater) {
            throw ReadOnlyProperty();
        }
    }

    template <typename U>
    void setInternal(U&& value) {
        if (static_cast<bool>(m_value == value)) {
            return;
        }
        valueAboutToChange.emit(m_value, value);
        m_value = std::forward<U>(value);
        valueChanged.emit(m_value);
    }

    void attachUpdater() {
        if (m_updater) {
            m_updater->setUpdateFunction([this](T&& value) { setInternal(std::move(value)); });
        }
    }

    std::unique_ptr<PropertyUpdater<T>> m_updater;
};

} // namespace TarnBindings

#pragma pop_macro("emit")
