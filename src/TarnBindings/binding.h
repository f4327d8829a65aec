#pragma once

#include "TarnBindings/binding_evaluator.h"
#include "TarnBindings/dirtyable.h"
#include "TarnBindings/node_interface.h"
#include "TarnBindings/property_updater.h"

#include <memory>
#include <utility>

namespace TarnBindings {

template <typename T, typename Evaluator = BindingEvaluator>
class Binding;

// Computes a property's value from an expression graph. The binding is the top
// of the graph: it takes no flag and has no parent, so marking stops here.
template <typename T>
class Binding<T, BindingEvaluator> : public PropertyUpdater<T>, public Private::Dirtyable {
public:
    using UpdateFunction = typename PropertyUpdater<T>::UpdateFunction;

    explicit Binding(std::unique_ptr<Private::NodeInterface<T>> root)
        : m_root(std::move(root))
        , m_evaluator(BindingEvaluator::defaultInstance())
        , m_updateFunction([](T&&) {}) {
        m_id = m_evaluator->insert(*this);
        *m_root->parentLink() = static_cast<Private::Dirtyable*>(this);
    }

    ~Binding() override { m_evaluator->remove(m_id); }

    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    void setUpdateFunction(UpdateFunction updateFunction) override {
        m_updateFunction = std::move(updateFunction);
    }

    T get() override { return m_root->evaluate(); }

    void evaluate() { m_updateFunction(T(m_root->evaluate())); }

    int id() const noexcept { return m_id; }

private:
    std::unique_ptr<Private::NodeInterface<T>> m_root;
    std::shared_ptr<BindingEvaluator> m_evaluator;
    UpdateFunction m_updateFunction;
    int m_id = -1;
};

// Re-evaluates on the caller's stack as soon as a source reports a change.
template <typename T>
class Binding<T, ImmediateBindingEvaluator> : public Binding<T, BindingEvaluator> {
public:
    using Binding<T, BindingEvaluator>::Binding;

    void setDirty() override { this->evaluate(); }
};

} // namespace TarnBindings
