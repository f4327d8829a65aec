#include "aurel_gui_application.h"

#include <cstdio>
#include <exception>
#include <optional>

int main(int argc, char** argv) {
    // Help, version and usage errors need no display; Qt's window system would abort without one.
    if (const std::optional<int> exitCode =
            all::answerWithoutDisplay(argc, argv, all::AurelGuiApplication::capabilities()))
        return *exitCode;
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
