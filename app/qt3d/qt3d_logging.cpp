#include "qt3d_logging.h"

Q_LOGGING_CATEGORY(lcQt3DViewer, "duoscope.qt3d")
