#include "qt3d_gui_application.h"
#include "stereo_surface_format.h"

int main(int argc, char** argv) {
    // Qt 3D chooses its renderer when its first object is made.
    qputenv("QT3D_RENDERER", "opengl");
    // Quad-buffered stereo reads Qt 3D's eye images from a context of its own.
    prepareSharedOpenGLContexts();
    all::Qt3DGuiApplication application(argc, argv);
    if (application.commandLine.action == all::CommandLine::Action::Exit)
        return all::printCommandLineMessage(application.commandLine);
    return QApplication::exec();
}
