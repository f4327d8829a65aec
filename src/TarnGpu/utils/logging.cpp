#include "TarnGpu/utils/logging.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace TarnGpu {

std::shared_ptr<spdlog::logger> Logger::logger() {
    static std::shared_ptr<spdlog::logger> s_logger = [] {
        constexpr const char* kName = "TarnGpu";
        if (auto existing = spdlog::get(kName))
            return existing;
        auto created = spdlog::stdout_color_mt(kName);
        created->info("Hello from the TarnGpu Logger");
        return created;
    }();
    return s_logger;
}

} // namespace TarnGpu
