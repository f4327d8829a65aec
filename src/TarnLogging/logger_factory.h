#pragma once

#include <spdlog/common.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace spdlog {
class logger;
}

namespace TarnLogging {

// Makes the logger for a name. When set, it is asked for every logger the
// framework, the GPU layer and the engine obtain, so an embedding program can
// route all of them to its own sinks.
using LoggerFactory = std::function<std::shared_ptr<spdlog::logger>(const std::string& name)>;

void setLoggerFactory(LoggerFactory factory);

// The one rule for obtaining a named logger: the factory hook if one is set,
// else a logger of that name already in spdlog's registry, else a new colour
// console logger registered under that name. `levelIfCreated` is applied only
// when the call brought the logger into existence, so a level chosen by whoever
// made the logger first is kept.
std::shared_ptr<spdlog::logger> createLogger(const std::string& name,
                                             std::optional<spdlog::level::level_enum> levelIfCreated = {});

} // namespace TarnLogging
