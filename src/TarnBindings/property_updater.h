#pragma once

#include <functional>

namespace TarnBindings {

// The source of a read-only property's value. The property hands the updater a
// function that stores a new value (with change notification); the updater
// calls it whenever its value changes.
template <typename T>
class PropertyUpdater {
public:
    using UpdateFunction = std::function<void(T&&)>;

    virtual ~PropertyUpdater() = default;
    virtual void setUpdateFunction(UpdateFunction updateFunction) = 0;
    virtual T get() = 0;
};

} // namespace TarnBindings
