/*
 * Decides which folder the scene files are read from and builds paths inside it. An explicit
 * folder wins; otherwise the search starts from the executable's directory. Nothing is cached, so
 * each call looks at the environment and the disk again.
 */
#include "common/scene_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace all {

namespace {

constexpr char kSceneFolder[] = "scene";
constexpr char kInstalledSceneFolder[] = "../share/duoscope/scene";

QString executableDirectory() {
    // applicationDirPath() needs the application object. Without one there is
    // no program folder to go by; an empty one finds nothing, never the
    // working directory.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

// For /opt/app/bin this tries /opt/app/bin/scene, then /opt/app/share/duoscope/scene. An explicit
// folder is returned without a check that it exists, a relative one being resolved against the
// working directory.
QString findSceneFolder(const QString& explicitFolder, const QString& executableDirectory) {
    if (!explicitFolder.isEmpty())
        return QFileInfo(explicitFolder).absoluteFilePath();
    if (executableDirectory.isEmpty() || QDir::isRelativePath(executableDirectory))
        return {};
    const QDir beside(executableDirectory);
    const QString besideFolder = QDir::cleanPath(beside.filePath(QString::fromLatin1(kSceneFolder)));
    for (const QString& candidate :
         {besideFolder, QDir::cleanPath(beside.filePath(QString::fromLatin1(kInstalledSceneFolder)))}) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    // Neither folder exists, so a non-empty result is no proof of a usable folder.
    return besideFolder;
}

// An unset or empty variable falls through to the search.
QString sceneFolder() {
    return findSceneFolder(qEnvironmentVariable("DUOSCOPE_SCENE_DIR"), executableDirectory());
}

QString sceneFilePath(const QString& relativePath) {
    const QString folder = sceneFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(relativePath);
}

// Passes no explicit folder, so DUOSCOPE_SCENE_DIR has no effect here.
QString programSceneFilePath(const QString& relativePath) {
    const QString folder = findSceneFolder(QString(), executableDirectory());
    return folder.isEmpty() ? QString() : QDir(folder).filePath(relativePath);
}

} // namespace all
