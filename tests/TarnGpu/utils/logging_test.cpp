// The GPU layer obtains its logger by the process-wide rule, so a program that
// routes its loggers through the factory hook gets the layer's messages too.
// This program is on its own: the layer asks for its logger only once.
#include "TarnLogging/logger_factory.h"
#include "TarnGpu/utils/logging.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>

TEST(TarnGpuLogger, ComesFromTheLoggerFactoryHook) {
    std::ostringstream out;
    auto made =
        std::make_shared<spdlog::logger>("TarnGpu", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    std::vector<std::string> asked;
    TarnLogging::setLoggerFactory([&](const std::string& name) {
        asked.push_back(name);
        return made;
    });
    const auto logger = TarnGpu::Logger::logger();
    TarnLogging::setLoggerFactory({});

    EXPECT_EQ(logger, made);
    EXPECT_EQ(asked, std::vector<std::string>{"TarnGpu"});
    EXPECT_EQ(TarnGpu::Logger::logger(), made) << "asked once, kept";
    EXPECT_NE(out.str().find("Hello from the TarnGpu Logger"), std::string::npos);
}
