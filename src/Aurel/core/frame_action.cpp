/*
 * Defines FrameAction's constructor and destructor out of line, both defaulted.
 */
#include "Aurel/core/frame_action.h"

namespace Aurel {

FrameAction::FrameAction() = default;
FrameAction::~FrameAction() = default;

} // namespace Aurel
