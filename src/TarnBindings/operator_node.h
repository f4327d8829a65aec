#pragma once

#include "TarnBindings/node_interface.h"

#include <memory>
#include <tuple>
#include <utility>

namespace TarnBindings::Private {

// Inner node of an expression graph: applies `Op` to the values of its owned
// children and caches the result until one of them reports a change.
template <typename R, typename Op, typename... ArgTypes>
class OperatorNode final : public NodeInterface<R> {
public:
    explicit OperatorNode(Op op, std::unique_ptr<NodeInterface<ArgTypes>>... children)
        : m_op(std::move(op))
        , m_children(std::move(children)...)
        , m_result(compute()) {
        std::apply([this](auto&... child) { ((*child->parentLink() = this), ...); }, m_children);
    }

    OperatorNode(const OperatorNode&) = delete;
    OperatorNode& operator=(const OperatorNode&) = delete;

    // The flag is cleared only once the computation succeeded: after a throw
    // the cached result is out of date, and the next evaluation computes
    // again instead of answering with it.
    const R& evaluate() override {
        if (m_dirty) {
            try {
                m_result = compute();
            } catch (...) {
                m_failed = true;
                throw;
            }
            m_dirty = false;
        }
        return m_result;
    }

    // Marking usually stops at a node already dirty, as its parents were told
    // before. A failed computation used that notice up without bringing the
    // node up to date, so the next change is passed on once more; otherwise
    // an immediate binding whose expression threw would never run again.
    void setDirty() override {
        if (m_dirty && !m_failed) {
            return;
        }
        m_dirty = true;
        m_failed = false;
        if (m_parent) {
            m_parent->setDirty();
        }
    }

    Dirtyable** parentLink() override { return &m_parent; }
    bool* dirtyFlag() override { return &m_dirty; }

private:
    R compute() {
        return std::apply([this](auto&... child) -> R { return m_op(child->evaluate()...); }, m_children);
    }

    Dirtyable* m_parent = nullptr;
    bool m_dirty = false;
    // The last computation threw; cleared by the next marking.
    bool m_failed = false;
    Op m_op;
    std::tuple<std::unique_ptr<NodeInterface<ArgTypes>>...> m_children;
    R m_result;
};

} // namespace TarnBindings::Private
