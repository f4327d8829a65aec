#pragma once

#include <QLoggingCategory>

// Messages of the Qt 3D viewer (model loading, stereo output choice).
Q_DECLARE_LOGGING_CATEGORY(lcQt3DViewer)
