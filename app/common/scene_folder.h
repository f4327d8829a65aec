#pragma once

#include <QString>

namespace all {

// The folder with the programs' run-time scene files: the one that came with
// the program, "scene" beside the executable (the build tree's bin/) or
// "../share/duoscope/scene" from it (an installed program). The working
// directory is never looked at, so a program started inside an unpacked
// download cannot pick up a "scene" folder that came with it. For
// development, DUOSCOPE_SCENE_DIR names another folder outright. When none
// exists, the folder beside the executable is returned, so that messages name
// the place looked at first.
QString sceneFolder();

// `relativePath` (for example "fbx/showroom2303.fbx") inside sceneFolder().
QString sceneFilePath(const QString& relativePath);

// `relativePath` inside the scene folder that came with the program, whatever
// DUOSCOPE_SCENE_DIR says: for the built-in shaders, which must be the
// program's own.
QString programSceneFilePath(const QString& relativePath);

// The search for an explicit folder (DUOSCOPE_SCENE_DIR's value, empty when
// unset) and the executable's folder; what sceneFolder() runs on.
QString findSceneFolder(const QString& explicitFolder, const QString& executableDirectory);

} // namespace all
