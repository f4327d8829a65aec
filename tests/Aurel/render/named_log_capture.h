#pragma once

// Records what one named engine logger says, so that a test can assert on its
// warnings. Joins the logger if someone made it already, else registers it, so
// that the engine finds it by name.

#include <algorithm>
#include <memory>
#include <mutex>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

namespace aurel_test {

class NamedLogCapture {
public:
    explicit NamedLogCapture(const std::string& name)
        : m_sink(std::make_shared<Sink>()) {
        m_logger = spdlog::get(name);
        if (!m_logger) {
            m_logger = std::make_shared<spdlog::logger>(name);
            spdlog::register_logger(m_logger);
        }
        m_logger->set_level(spdlog::level::trace);
        m_logger->sinks().push_back(m_sink);
    }
    ~NamedLogCapture() {
        auto& sinks = m_logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    }
    NamedLogCapture(const NamedLogCapture&) = delete;
    NamedLogCapture& operator=(const NamedLogCapture&) = delete;

    // Lines at `level` containing `needle`.
    size_t count(spdlog::level::level_enum level, const std::string& needle) const {
        std::lock_guard lock(m_sink->mutex);
        return size_t(std::count_if(m_sink->lines.begin(), m_sink->lines.end(), [&](const auto& line) {
            return line.first == level && line.second.find(needle) != std::string::npos;
        }));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_sink->mutex);
        std::vector<std::string> texts;
        for (const auto& line : m_sink->lines)
            texts.push_back(line.second);
        return texts;
    }
    void clear() {
        std::lock_guard lock(m_sink->mutex);
        m_sink->lines.clear();
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex mutex;
        std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard lock(mutex);
            lines.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
        }
        void flush_() override {}
    };

    std::shared_ptr<spdlog::logger> m_logger;
    std::shared_ptr<Sink> m_sink;
};

} // namespace aurel_test
