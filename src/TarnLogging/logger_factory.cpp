/*
 * Hands out named loggers, from a factory set by the program or else from spdlog. Both public
 * functions share one hook guarded by a mutex, so a new factory affects only later lookups.
 */
#include "TarnLogging/logger_factory.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace TarnLogging {

namespace {

struct FactoryHook {
    std::mutex mutex;
    LoggerFactory factory;
};

FactoryHook& factoryHook()
{
    // Built on first use, and thread-safe by the language, so it also works during static
    // initialisation.
    static FactoryHook hook;
    return hook;
}

} // namespace

void setLoggerFactory(LoggerFactory factory)
{
    auto& hook = factoryHook();
    std::lock_guard lock(hook.mutex);
    hook.factory = std::move(factory);
}

std::shared_ptr<spdlog::logger> createLogger(const std::string& name,
                                             std::optional<spdlog::level::level_enum> levelIfCreated)
{
    LoggerFactory factory;
    {
        auto& hook = factoryHook();
        std::lock_guard lock(hook.mutex);
        // Copied so that the factory runs without the lock; one that calls setLoggerFactory would
        // otherwise deadlock.
        factory = hook.factory;
    }

    std::shared_ptr<spdlog::logger> logger;
    bool created = false;
    if (factory) {
        logger = factory(name);
        created = true;
    } else if ((logger = spdlog::get(name))) {
        created = false;
    } else {
        try {
            logger = spdlog::stdout_color_mt(name);
            created = true;
        } catch (const spdlog::spdlog_ex&) {
            // Another thread registered the name between our lookup and creation.
            logger = spdlog::get(name);
        }
    }
    if (logger && created && levelIfCreated)
        logger->set_level(*levelIfCreated);
    return logger;
}

} // namespace TarnLogging
