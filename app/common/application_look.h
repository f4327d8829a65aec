#pragma once

class QApplication;

namespace all {

// The look both programs share: application name (which is also the title the
// main window shows), version, Fusion style, window icon and the dark palette.
void applyApplicationLook(QApplication& application);

} // namespace all
