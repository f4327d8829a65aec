#include "frame_counter.h"

#include "support/qt_input.h"

#include <Qt3DCore/QEntity>
#include <Qt3DLogic/QFrameAction>

namespace qt3d_testing {

FrameCounter::FrameCounter(Qt3DCore::QEntity* root)
    : m_action(new Qt3DLogic::QFrameAction(root)) {
    // Delivered on the GUI thread once per frame of the aspect engine.
    QObject::connect(m_action, &Qt3DLogic::QFrameAction::triggered, m_action, [this] { ++m_frames; });
    root->addComponent(m_action);
}

FrameCounter::~FrameCounter() {
    delete m_action.data();
}

bool FrameCounter::waitForFrames(int count, int timeoutMs) {
    const int target = m_frames + count;
    return testing_support::waitUntil([&] { return m_frames >= target; }, timeoutMs);
}

} // namespace qt3d_testing
