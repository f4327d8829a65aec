#include "common/scene_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace all {

namespace {

constexpr char kSceneFolder[] = "scene";
constexpr char kInstalledSceneFolder[] = "../share/duoscope/scene";

bool isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

} // namespace

QString findSceneFolder(const QString& workingDirectory, const QString& executableDirectory) {
    // Relative, as it always was, when the working directory has it.
    const QString inWorkingDirectory = QString::fromLatin1(kSceneFolder);
    if (isFolder(QDir(workingDirectory).filePath(inWorkingDirectory)))
        return inWorkingDirectory;
    if (!executableDirectory.isEmpty()) {
        const QDir beside(executableDirectory);
        for (const QString& candidate :
             {beside.filePath(QString::fromLatin1(kSceneFolder)),
              QDir::cleanPath(beside.filePath(QString::fromLatin1(kInstalledSceneFolder)))}) {
            if (isFolder(candidate))
                return candidate;
        }
    }
    return inWorkingDirectory;
}

QString sceneFolder() {
    // applicationDirPath() needs the application object; without one only the
    // working directory is looked at.
    const QString executableDirectory =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return findSceneFolder(QDir::currentPath(), executableDirectory);
}

QString sceneFilePath(const QString& relativePath) {
    return QDir(sceneFolder()).filePath(relativePath);
}

} // namespace all
