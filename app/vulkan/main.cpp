#include "aurel_gui_application.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Shared with the Qt 3D program: its shell reads the same variable.
    qputenv("QT3D_RENDERER", "opengl");
    try {
        all::AurelGuiApplication application(argc, argv);
        if (application.commandLine.action == all::CommandLine::Action::Exit)
            return all::printCommandLineMessage(application.commandLine);
        if (application.snapshotExitCode)
            return *application.snapshotExitCode;
        return QApplication::exec();
    } catch (const std::exception& error) {
        // Without Vulkan there is nothing to show: say why and end cleanly.
        std::fprintf(stderr, "Duoscope_Vulkan cannot start: %s\n", error.what());
        return 1;
    }
}
