#include "qt3d_gui_application.h"
#include "stereo_surface_format.h"

#include <optional>

int main(int argc, char** argv) {
    // Help, version and usage errors need no display; Qt's window system would abort without one.
    if (const std::optional<int> exitCode =
            all::answerWithoutDisplay(argc, argv, all::Qt3DGuiApplication::capabilities()))
        return *exitCode;
    // Qt 3D chooses its renderer when its first object is made.
    qputenv("QT3D_RENDERER", "opengl");
    // Quad-buffered stereo reads Qt 3D's eye images from a context of its own.
    prepareSharedOpenGLContexts();
    all::Qt3DGuiApplication application(argc, argv);
    if (application.commandLine.action == all::CommandLine::Action::Exit)
        return all::printCommandLineMessage(application.commandLine);
    return QApplication::exec();
}
