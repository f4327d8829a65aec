#pragma once

#include "TarnBindings/dirtyable.h"

namespace TarnBindings::Private {

// A node of an expression graph that yields a value of type T.
template <typename T>
class NodeInterface : public Dirtyable {
public:
    virtual const T& evaluate() = 0;
};

} // namespace TarnBindings::Private
