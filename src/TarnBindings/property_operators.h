#pragma once

// Operators that build expressions from properties, so that a bound property
// reads like the formula it follows:
//
//     Property<float> area = width * height;
//     Property<bool> visible = !hidden && enabled;
//
// Kept out of property.h on purpose: with these in scope `a + b` on two
// properties is an expression, not a number. Comparisons are left out for the
// same reason (`a == b` must stay a plain comparison of values); use
// makeBoundProperty for them.

#include "TarnBindings/expression.h"

#include <type_traits>
#include <utility>

namespace TarnBindings {

namespace Private {

template <typename X>
concept Operand = Source<X&&>;

// A plain value in an expression becomes a node without children that always
// yields that value.
template <typename V>
auto constantExpression(V&& value) {
    using T = std::decay_t<V>;
    static_assert(!std::is_same_v<std::remove_cvref_t<V>, Property<T>>,
                  "a property in an expression must be a non-const lvalue");
    auto yield = [value = T(std::forward<V>(value))] { return value; };
    return Expression<T>(std::make_unique<OperatorNode<T, decltype(yield)>>(std::move(yield)));
}

template <typename X>
decltype(auto) asSource(X&& operand) {
    if constexpr (Operand<X>) {
        return std::forward<X>(operand);
    } else {
        return constantExpression(std::forward<X>(operand));
    }
}

} // namespace Private

#define TARN_BINDINGS_BINARY_OPERATOR(op)                                                                    \
    template <typename L, typename R>                                                                        \
    requires(Private::Operand<L> || Private::Operand<R>) auto operator op(L&& lhs, R&& rhs) {                \
        return makeExpression([](const auto& a, const auto& b) { return a op b; },                           \
                              Private::asSource(std::forward<L>(lhs)),                                       \
                              Private::asSource(std::forward<R>(rhs)));                                      \
    }

TARN_BINDINGS_BINARY_OPERATOR(+)
TARN_BINDINGS_BINARY_OPERATOR(-)
TARN_BINDINGS_BINARY_OPERATOR(*)
TARN_BINDINGS_BINARY_OPERATOR(/)
TARN_BINDINGS_BINARY_OPERATOR(&&)
TARN_BINDINGS_BINARY_OPERATOR(||)

#undef TARN_BINDINGS_BINARY_OPERATOR

template <typename X>
requires Private::Operand<X>
auto operator-(X&& operand) {
    return makeExpression([](const auto& a) { return -a; }, std::forward<X>(operand));
}

template <typename X>
requires Private::Operand<X>
auto operator!(X&& operand) {
    return makeExpression([](const auto& a) { return !a; }, std::forward<X>(operand));
}

} // namespace TarnBindings
