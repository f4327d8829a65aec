#include "qt3d_logging.h"

// Debug messages are off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcQt3DViewer, "duoscope.qt3d", QtInfoMsg)
