#pragma once

namespace TarnBindings::Private {

// Something in an expression graph that can be marked out of date. Marking
// walks up through the parents and stops at the first one already marked; a
// node without a flag or parent (a binding) absorbs the call.
class Dirtyable {
public:
    virtual ~Dirtyable() = default;

    virtual void setDirty() {
        if (bool* flag = dirtyFlag()) {
            if (*flag) {
                return;
            }
            *flag = true;
        }
        if (Dirtyable** parent = parentLink(); parent && *parent) {
            (*parent)->setDirty();
        }
    }

    // Where this object keeps its parent, or none.
    virtual Dirtyable** parentLink() { return nullptr; }
    // This object's dirty flag, or none.
    virtual bool* dirtyFlag() { return nullptr; }
};

} // namespace TarnBindings::Private
