#include "Aurel/core/component.h"

namespace Aurel {

Component::~Component() = default;

} // namespace Aurel
