/*
 * Collects log output for tests: its loggers share a sink that writes to m_stream by reference, so
 * none of them may log after the capture is destroyed.
 */
#pragma once

#include "TarnFoundation/logging.h"

#include <memory>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>
#include <string>

// Routes every framework logger made while it lives into one string.
class LogCapture {
public:
    LogCapture() {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        // Gives lines such as "linux warning: ...", logger name first.
        sink->set_pattern("%n %l: %v");
        TarnFoundation::setLoggerFactory(
            [sink](const std::string& name) { return std::make_shared<spdlog::logger>(name, sink); });
    }
    ~LogCapture() { TarnFoundation::setLoggerFactory({}); }

    std::string text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
};
