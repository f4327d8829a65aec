#pragma once

#include <memory>
#include <spdlog/spdlog.h>

namespace TarnGpu {

// The "TarnGpu" logger. It is looked up in spdlog's registry on first use, so
// a program (or a test) that registers its own logger of that name first gets
// every message of the layer; otherwise a colour console logger is made.
class Logger {
public:
    static std::shared_ptr<spdlog::logger> logger();
};

} // namespace TarnGpu
