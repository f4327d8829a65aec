#pragma once

#include "TarnBindings/binding.h"
#include "TarnBindings/node_interface.h"
#include "TarnBindings/operator_node.h"
#include "TarnBindings/property.h"
#include "TarnBindings/property_node.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace TarnBindings {

template <typename T>
class Expression;

namespace Private {

template <typename X>
struct SourceTraits {
    static constexpr bool isSource = false;
};
template <typename T>
struct SourceTraits<Property<T>&> {
    static constexpr bool isSource = true;
    using ValueType = T;
};
template <typename T>
struct SourceTraits<Expression<T>> {
    static constexpr bool isSource = true;
    using ValueType = T;
};
template <typename T>
struct SourceTraits<Expression<T>&&> : SourceTraits<Expression<T>> {};

// A property (an lvalue: the graph keeps its address) or an expression
// (consumed: the graph takes over its nodes).
template <typename X>
concept Source = SourceTraits<X>::isSource;

template <typename X>
using SourceValue = typename SourceTraits<X>::ValueType;

} // namespace Private

// An unevaluated expression over properties: the graph a binding will own.
// Built by makeExpression or by the operators of property_operators.h, and
// turned into a read-only bound property by assigning it to a new Property.
template <typename T>
class Expression {
public:
    explicit Expression(std::unique_ptr<Private::NodeInterface<T>> root)
        : m_root(std::move(root)) {}

    std::unique_ptr<Private::NodeInterface<T>> release() && { return std::move(m_root); }

    // The current value of the expression.
    const T& evaluate() { return m_root->evaluate(); }

    std::unique_ptr<Binding<T, ImmediateBindingEvaluator>> toBinding() && {
        return std::make_unique<Binding<T, ImmediateBindingEvaluator>>(std::move(m_root));
    }

    operator Property<T>() && { return Property<T>(std::move(*this).toBinding()); }

private:
    std::unique_ptr<Private::NodeInterface<T>> m_root;
};

namespace Private {

template <typename T>
std::unique_ptr<NodeInterface<T>> takeNode(Property<T>& property) {
    return std::make_unique<PropertyNode<T>>(property);
}

template <typename T>
std::unique_ptr<NodeInterface<T>> takeNode(Expression<T>&& expression) {
    return std::move(expression).release();
}

} // namespace Private

// An expression that applies `function` to the current values of `sources`
// (properties or other expressions), in order.
template <typename F, typename... Sources>
requires(Private::Source<Sources&&>&&...) &&
    std::invocable<F&, const Private::SourceValue<Sources&&>&...> auto makeExpression(F function,
                                                                                      Sources&&... sources) {
    using R = std::decay_t<std::invoke_result_t<F&, const Private::SourceValue<Sources&&>&...>>;
    using Node = Private::OperatorNode<R, F, Private::SourceValue<Sources&&>...>;
    return Expression<R>(
        std::make_unique<Node>(std::move(function), Private::takeNode(std::forward<Sources>(sources))...));
}

// An immediate binding of `function` over `sources`, for a Property's updater
// constructor.
template <typename F, typename... Sources>
auto makeBinding(F function, Sources&&... sources) {
    return makeExpression(std::move(function), std::forward<Sources>(sources)...).toBinding();
}

// A read-only property that always holds `function` applied to the current
// values of `sources`:
//
//     Property<glm::mat4> world = makeBoundProperty(
//         [](const glm::mat4& parent, const glm::mat4& local) { return parent * local; },
//         parentWorld, localMatrix);
template <typename F, typename... Sources>
auto makeBoundProperty(F function, Sources&&... sources) {
    auto binding = makeBinding(std::move(function), std::forward<Sources>(sources)...);
    using R = std::decay_t<decltype(binding->get())>;
    return Property<R>(std::move(binding));
}

} // namespace TarnBindings
