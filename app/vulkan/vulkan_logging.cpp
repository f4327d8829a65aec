#include "vulkan_logging.h"

// Debug messages are off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcVulkanViewer, "duoscope.vulkan", QtInfoMsg)
