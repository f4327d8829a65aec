#pragma once

// Loggers of the engine write nowhere while fuzzing: a warning per input would
// cost more than the input itself.
#include "TarnFoundation/logging.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

inline void silenceEngineLoggers() {
    auto sink = std::make_shared<spdlog::sinks::null_sink_mt>();
    TarnFoundation::setLoggerFactory(
        [sink](const std::string& name) { return std::make_shared<spdlog::logger>(name, sink); });
}
