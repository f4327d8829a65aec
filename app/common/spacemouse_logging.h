#pragma once

#include <QLoggingCategory>

// SpaceMouse traffic. Debug lines are off unless logging rules enable them.
Q_DECLARE_LOGGING_CATEGORY(lcSpaceMouse)
