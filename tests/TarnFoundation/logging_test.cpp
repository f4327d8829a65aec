/*
 * Checks how createLogger finds a logger: one that exists under the name is returned with its
 * level untouched, while an installed factory is asked first and bypasses the registry. Registry
 * and factory outlast a single test, so the tests use different logger names.
 */
#include "TarnFoundation/logging.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

using TarnFoundation::createLogger;

TEST(Logging, ReusesAnExistingLoggerAndKeepsItsLevel)
{
    auto first = createLogger("logging-test-reuse", spdlog::level::info);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level(), spdlog::level::info);
    // Differs from the levels passed to both calls, so a reset by the second one would show.
    first->set_level(spdlog::level::err);

    auto second = createLogger("logging-test-reuse", spdlog::level::debug);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->level(), spdlog::level::err) << "an existing logger's level must not be overwritten";
}

TEST(Logging, FactoryHookTakesPrecedence)
{
    auto existing = createLogger("logging-test-hooked");
    std::vector<std::string> asked;
    TarnFoundation::setLoggerFactory([&](const std::string& name) {
        asked.push_back(name);
        return std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::null_sink_mt>());
    });
    auto made = createLogger("logging-test-hooked", spdlog::level::warn);
    // Cleared before the checks, because a failing ASSERT returns at once and would leave a hook
    // that refers to the dead local vector.
    TarnFoundation::setLoggerFactory({});

    ASSERT_EQ(asked, std::vector<std::string>{"logging-test-hooked"});
    EXPECT_NE(made, existing);
    EXPECT_EQ(made->level(), spdlog::level::warn);
    EXPECT_EQ(createLogger("logging-test-hooked"), existing) << "without the hook the registry answers again";
}
