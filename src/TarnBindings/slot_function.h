#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace TarnBindings::Private {

template <typename T>
struct IsStdFunction : std::false_type {};
template <typename Signature>
struct IsStdFunction<std::function<Signature>> : std::true_type {};

// The callable of one connection. Unlike std::function it keeps the callable
// object in an allocation of its own, so moving a SlotFunction (when the slot
// array grows, or when a connection is parked during an emission) never moves
// the object a running slot is executing in. The entry point sits next to the
// object pointer, so a call is one load and one indirect call, as with
// std::function, without a second indirection per connection.
template <typename... Args>
class SlotFunction {
public:
    SlotFunction() noexcept = default;

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, SlotFunction> &&
             std::invocable<std::decay_t<F>&, Args...>) explicit SlotFunction(F&& callable) {
        using Fn = std::decay_t<F>;
        // A function passed by reference decays to a pointer but is never null.
        using Passed = std::remove_cvref_t<F>;
        if constexpr (std::is_pointer_v<Passed> || std::is_member_pointer_v<Passed> ||
                      IsStdFunction<Passed>::value) {
            // An empty callable stays empty: calling it raises bad_function_call.
            if (!callable) {
                return;
            }
        }
        m_target = new Holder<Fn>(std::forward<F>(callable));
        m_invoke = &invokeHolder<Fn>;
    }

    SlotFunction(SlotFunction&& other) noexcept
        : m_invoke(std::exchange(other.m_invoke, nullptr))
        , m_target(std::exchange(other.m_target, nullptr)) {}

    SlotFunction& operator=(SlotFunction&& other) noexcept {
        if (this != &other) {
            delete m_target;
            m_invoke = std::exchange(other.m_invoke, nullptr);
            m_target = std::exchange(other.m_target, nullptr);
        }
        return *this;
    }

    SlotFunction(const SlotFunction&) = delete;
    SlotFunction& operator=(const SlotFunction&) = delete;

    ~SlotFunction() { delete m_target; }

    explicit operator bool() const noexcept { return m_invoke != nullptr; }

    void operator()(Args... args) const {
        if (!m_invoke) {
            throw std::bad_function_call();
        }
        m_invoke(m_target, std::forward<Args>(args)...);
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };

    template <typename Fn>
    struct Holder final : HolderBase {
        template <typename F>
        explicit Holder(F&& callable)
            : callable(std::forward<F>(callable)) {}
        Fn callable;
    };

    template <typename Fn>
    static void invokeHolder(HolderBase* target, Args... args) {
        // Whatever the callable returns is dropped, as std::function<void(...)> does.
        static_cast<void>(
            std::invoke(static_cast<Holder<Fn>*>(target)->callable, std::forward<Args>(args)...));
    }

    void (*m_invoke)(HolderBase*, Args...) = nullptr;
    HolderBase* m_target = nullptr;
};

} // namespace TarnBindings::Private
