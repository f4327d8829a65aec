#pragma once

#include <memory>
#include <spdlog/spdlog.h>

namespace TarnGpu {

// The "TarnGpu" logger, obtained once by the process-wide rule: the logger
// factory hook when a program set one, else a logger of that name already in
// spdlog's registry, else a new colour console logger.
class Logger {
public:
    static std::shared_ptr<spdlog::logger> logger();
};

} // namespace TarnGpu
