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

    const R& evaluate() override {
        if (m_dirty) {
            m_dirty = false;
            m_result = compute();
        }
        return m_result;
    }

    Dirtyable** parentLink() override { return &m_parent; }
    bool* dirtyFlag() override { return &m_dirty; }

private:
    R compute() {
        return std::apply([this](auto&... child) -> R { return m_op(child->evaluate()...); }, m_children);
    }

    Dirtyable* m_parent = nullptr;
    bool m_dirty = false;
    Op m_op;
    std::tuple<std::unique_ptr<NodeInterface<ArgTypes>>...> m_children;
    R m_result;
};

} // namespace TarnBindings::Private
