/*
 * Does nothing at engine start, engine stop and root changes unless an aspect overrides the hook;
 * onEngineFrame has no such default.
 */
#include "Aurel/core/aspect.h"

namespace Aurel {

Aspect::Aspect() = default;
Aspect::~Aspect() = default;

void Aspect::onEngineStarting() {}
void Aspect::onEngineStarted() {}
void Aspect::onEngineStopping() {}
void Aspect::onEngineStopped() {}
void Aspect::onRootEntityChanging(Entity*, Entity*) {}
void Aspect::onRootEntityChanged(Entity*, Entity*) {}

} // namespace Aurel
