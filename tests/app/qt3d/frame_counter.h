#pragma once

// Counts the frames Qt 3D runs, so that render tests wait for a frame made
// after their change instead of for a fixed time.

#include <QPointer>

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DLogic {
class QFrameAction;
}

namespace qt3d_testing {

class FrameCounter {
public:
    // A change made on the GUI thread reaches Qt 3D's back end at the start of
    // the next frame, is rendered in that frame, and that frame is on screen at
    // the latest when the renderer has taken up the frame after it. Waiting this
    // many frames after a change therefore never returns a stale picture.
    static constexpr int kFramesUntilShown = 3;

    // Counts the frames of the scene under `root` (a frame action on it).
    explicit FrameCounter(Qt3DCore::QEntity* root);
    ~FrameCounter();

    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    int frames() const { return m_frames; }

    // Runs the event loop until `count` frames have started after this call.
    // False when `timeoutMs` passes first.
    bool waitForFrames(int count = kFramesUntilShown, int timeoutMs = 60000);

private:
    QPointer<Qt3DLogic::QFrameAction> m_action;
    int m_frames = 0;
};

} // namespace qt3d_testing
