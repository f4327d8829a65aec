#include "qt3d_gui_application.h"

int main(int argc, char** argv) {
    // Qt 3D chooses its renderer when its first object is made.
    qputenv("QT3D_RENDERER", "opengl");
    all::Qt3DGuiApplication application(argc, argv);
    return QApplication::exec();
}
