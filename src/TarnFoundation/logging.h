#pragma once

// The framework's loggers follow the process-wide rule of TarnLogging; its
// names are offered here too, where the framework's users look for them.
#include "TarnLogging/logger_factory.h"

namespace TarnFoundation {

using TarnLogging::createLogger;
using TarnLogging::LoggerFactory;
using TarnLogging::setLoggerFactory;

} // namespace TarnFoundation
