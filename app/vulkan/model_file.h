#pragma once

#include "Aurel/formats/obj_loader.h"

#include <QString>
#include <future>
#include <glm/vec3.hpp>
#include <vector>

namespace all {

// A model file read and checked on the CPU, before anything of it reaches the
// engine: a file that cannot be shown fails here, with a message, and what is
// on show stays.
struct ModelFile {
    QString path;
    // One entry per object or group of the file, each with triangles.
    std::vector<Aurel::ObjGroup> groups;
    // The box around every finite vertex position.
    glm::vec3 minimum{0.0f};
    glm::vec3 maximum{0.0f};
    // "Could not load the model ..." with the reason; empty when it loaded.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads a Wavefront OBJ file group by group, through the user-file reader (a
// regular file within the model size limit, read once). A file that cannot be opened,
// that the OBJ reader rejects or that has no triangle with finite corners is
// an error.
ModelFile readModelFile(const QString& path);
// readModelFile() on a thread of its own, so that reading and parsing a large
// file overlaps with what start-up does meanwhile (the device, the scene).
std::future<ModelFile> readModelFileInBackground(const QString& path);

} // namespace all
