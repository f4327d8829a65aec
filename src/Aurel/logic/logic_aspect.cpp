#include "Aurel/logic/logic_aspect.h"

#include "Aurel/core/frame_action.h"
#include "TarnFoundation/logging.h"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace Aurel {

LogicAspect::LogicAspect()
    : m_logger(TarnFoundation::createLogger("logic aspect", spdlog::level::debug))
    , m_frameActionTracker(std::make_unique<Logic::FrameActionTracker>(this, kFrameActionTrackerBit))
    , m_entityTracker(std::make_unique<Logic::EntityTracker>(this, *m_frameActionTracker)) {
    setObjectName("Logic Aspect");
}

LogicAspect::~LogicAspect() = default;

void LogicAspect::onEngineFrame() {
    consumeTrackerChanges();
    // By index, and checked against what went away meanwhile: a triggered
    // slot may destroy entities, frame actions among them.
    for (std::size_t i = 0; i < m_frameActions.size(); ++i) {
        FrameAction* action = m_frameActions[i];
        if (wentAwayThisFrame(action)) {
            continue;
        }
        if (action->enabled.get()) {
            action->triggered.emit(action);
        }
    }
}

void LogicAspect::consumeTrackerChanges() {
    if (hasChangesPending(Logic::EntityTracker::kBit)) {
        m_entityTracker->clearChanges();
    }
    if (hasChangesPending(kFrameActionTrackerBit)) {
        for (FrameAction* removed : m_frameActionTracker->removed()) {
            const auto it = std::find(m_frameActions.begin(), m_frameActions.end(), removed);
            if (it != m_frameActions.end()) {
                m_frameActions.erase(it);
            }
        }
        const auto& added = m_frameActionTracker->added();
        m_frameActions.insert(m_frameActions.end(), added.begin(), added.end());
        m_frameActionTracker->clearChanges();
    }
}

bool LogicAspect::wentAwayThisFrame(FrameAction* action) const {
    // The lists were consumed at the start of this frame, so whatever the
    // tracker reports as removed now went away during it.
    const auto& removed = m_frameActionTracker->removed();
    return !removed.empty() && std::find(removed.begin(), removed.end(), action) != removed.end();
}

void LogicAspect::onRootEntityChanging(Entity*, Entity*) {
    m_entityTracker->clear();
    m_frameActionTracker->clear();
    m_frameActions.clear();
}

void LogicAspect::onRootEntityChanged(Entity*, Entity* newRoot) {
    if (newRoot) {
        m_entityTracker->track(newRoot);
    }
}

} // namespace Aurel
