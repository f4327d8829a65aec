#pragma once

#include "TarnBindings/property.h"

namespace Aurel {

// Calls `notify` with the new value whenever any of `properties` changes:
// scene objects announce one change signal for all of their describing
// properties.
template <typename Notify, typename... Properties>
void connectValueChanges(const Notify& notify, Properties&... properties) {
    (properties.valueChanged.connect(notify), ...);
}

} // namespace Aurel
