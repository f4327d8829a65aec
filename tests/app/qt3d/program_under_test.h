#pragma once

// The Qt 3D program's application object, built the way main() builds it
// (QApplication included), for tests that drive the whole program.

#include "qt3d_gui_application.h"

struct ProgramUnderTest {
    int argc = 1;
    char name[16] = "Duoscope_Qt3D";
    char* argv[2] = {name, nullptr};
    all::Qt3DGuiApplication app{argc, argv};
};
