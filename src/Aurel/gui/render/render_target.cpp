/*
 * Defines the render target's destructor out of line, in one place.
 */
#include "Aurel/gui/render/render_target.h"

namespace Aurel {

RenderTarget::~RenderTarget() = default;

} // namespace Aurel
