/*
 * Defines the shared SpaceMouse logging category, enabled from info level upward.
 */
#include "common/spacemouse_logging.h"

Q_LOGGING_CATEGORY(lcSpaceMouse, "concord.spcms", QtInfoMsg)
