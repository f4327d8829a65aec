#pragma once

class QApplication;
class QCoreApplication;

namespace all {

// The look both programs share: application name (which is also the title the
// main window shows), version, Fusion style, window icon and the dark palette.
void applyApplicationLook(QApplication& application);

// The name and version alone, for an application object without windows.
void applyApplicationNames(QCoreApplication& application);

} // namespace all
