#pragma once

#include <QLoggingCategory>

// Messages of the Vulkan viewer's own code (start-up, scene, output path).
Q_DECLARE_LOGGING_CATEGORY(lcVulkanViewer)
