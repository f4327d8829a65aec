/*
 * Creates the library's shared logger on first use and keeps it in a function-local static, whose
 * initialisation C++ runs once even with concurrent callers.
 */
#include "TarnGpu/utils/logging.h"

#include "TarnLogging/logger_factory.h"

namespace TarnGpu {

std::shared_ptr<spdlog::logger> Logger::logger() {
    static std::shared_ptr<spdlog::logger> s_logger = [] {
        constexpr const char* kName = "TarnGpu";
        // Must be read before createLogger, which may itself register the name and make a new
        // logger look like an existing one.
        const bool existed = spdlog::get(kName) != nullptr;
        auto logger = TarnLogging::createLogger(kName);
        if (!existed)
            logger->info("Hello from the TarnGpu Logger");
        return logger;
    }();
    return s_logger;
}

} // namespace TarnGpu
