/*
 * Supplies empty defaults for the layer hooks, so that a layer overrides just those it needs and
 * the engine calls them without checking.
 */
#include "Aurel/core/application_layer.h"

namespace Aurel {

ApplicationLayer::ApplicationLayer() = default;
ApplicationLayer::~ApplicationLayer() = default;

void ApplicationLayer::onAttached() {}
void ApplicationLayer::onDetached() {}
void ApplicationLayer::onRootEntityChanging(Entity*, Entity*) {}
void ApplicationLayer::onRootEntityChanged(Entity*, Entity*) {}
void ApplicationLayer::onFrame() {}

} // namespace Aurel
