#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace TarnBindings {

// The registry every binding joins: ids from 1 upwards, each mapped to a
// callable that re-evaluates that binding. One process-wide instance is made
// on first use and lives until process exit.
class BindingEvaluator {
public:
    template <typename B>
    int insert(B& binding) {
        std::lock_guard lock(m_mutex);
        const int id = ++m_lastId;
        m_bindings.emplace(id, [&binding] { binding.evaluate(); });
        return id;
    }

    void remove(int id) {
        std::lock_guard lock(m_mutex);
        m_bindings.erase(id);
    }

    std::size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_bindings.size();
    }

    static std::shared_ptr<BindingEvaluator> defaultInstance() {
        // Function-local static: the first creation is thread-safe.
        static const std::shared_ptr<BindingEvaluator> instance = std::make_shared<BindingEvaluator>();
        return instance;
    }

private:
    // Bindings are created and destroyed on whichever thread owns their
    // properties; the registry is shared by all of them, so it is guarded.
    mutable std::mutex m_mutex;
    std::map<int, std::function<void()>> m_bindings;
    int m_lastId = 0;
};

// The evaluator kind whose bindings re-evaluate at once when a source changes.
class ImmediateBindingEvaluator : public BindingEvaluator {};

} // namespace TarnBindings
