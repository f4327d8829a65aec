#pragma once

#include <QString>

namespace all {

// The folder with the programs' run-time scene files. "scene" in the working
// directory comes first, as a build tree started from bin/ has it; then
// "scene" beside the executable, then "../share/duoscope/scene" from it, as an
// installed program started from a desktop menu (any working directory) finds
// it. The working directory's folder is returned as the relative "scene"; so
// is the answer when none exists, so that messages name the place looked at
// first.
QString sceneFolder();

// `relativePath` (for example "fbx/showroom2303.fbx") inside sceneFolder().
QString sceneFilePath(const QString& relativePath);

// The same search for a given working directory and executable folder; what
// sceneFolder() runs on.
QString findSceneFolder(const QString& workingDirectory, const QString& executableDirectory);

} // namespace all
