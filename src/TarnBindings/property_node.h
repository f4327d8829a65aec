#pragma once

#include "TarnBindings/connection_handle.h"
#include "TarnBindings/node_interface.h"
#include "TarnBindings/property.h"

#include <stdexcept>

namespace TarnBindings {

class PropertyDestroyedError : public std::runtime_error {
public:
    PropertyDestroyedError()
        : std::runtime_error("The Property this node refers to no longer exists!") {}
};

namespace Private {

// Leaf of an expression graph: follows one source property, becomes dirty when
// its value changes and follows it when it moves.
template <typename T>
class PropertyNode final : public NodeInterface<T> {
public:
    explicit PropertyNode(Property<T>& property)
        : m_property(&property) {
        m_valueChangedHandle = property.valueChanged.connect([this](const T&) { this->setDirty(); });
        m_movedHandle = property.moved.connect([this](Property<T>& moved) { onPropertyMoved(moved); });
        m_destroyedHandle = property.destroyed.connect([this] { onPropertyDestroyed(); });
    }

    ~PropertyNode() override {
        m_movedHandle.disconnect();
        m_valueChangedHandle.disconnect();
        m_destroyedHandle.disconnect();
    }

    PropertyNode(const PropertyNode&) = delete;
    PropertyNode& operator=(const PropertyNode&) = delete;

    const T& evaluate() override {
        if (!m_property) {
            throw PropertyDestroyedError();
        }
        m_dirty = false;
        return m_property->get();
    }

    Dirtyable** parentLink() override { return &m_parent; }
    bool* dirtyFlag() override { return &m_dirty; }

    const Property<T>* property() const noexcept { return m_property; }

private:
    void onPropertyMoved(Property<T>& moved) {
        // Moved to `moved`, or (same address) another property was moved into
        // ours, which will never notify us again.
        m_property = (&moved != m_property) ? &moved : nullptr;
    }

    void onPropertyDestroyed() { m_property = nullptr; }

    Property<T>* m_property;
    ConnectionHandle m_movedHandle;
    ConnectionHandle m_valueChangedHandle;
    ConnectionHandle m_destroyedHandle;
    Dirtyable* m_parent = nullptr;
    bool m_dirty = false;
};

} // namespace Private
} // namespace TarnBindings
