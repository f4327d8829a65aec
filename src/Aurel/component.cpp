#include "Aurel/component.h"

namespace Aurel {

Component::~Component() = default;

} // namespace Aurel
