#include "model_file.h"

#include "common/user_file_reason.h"

#include <QFileInfo>
#include <cmath>
#include <glm/common.hpp>
#include <limits>

namespace all {

namespace {

bool isFinite(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

ModelFile failed(const QString& path, const QString& reason) {
    ModelFile model;
    model.path = path;
    model.error = QStringLiteral("Could not load the model \"%1\": %2").arg(path, reason);
    return model;
}

} // namespace

ModelFile readModelFile(const QString& path) {
    if (QFileInfo(path).suffix().toLower() != QLatin1String("obj"))
        return failed(path, QStringLiteral("this program reads OBJ files only"));

    // Read once, as a regular file within the model size limit: a FIFO, a
    // device or a huge file is refused here instead of hanging or filling memory.
    const UserFileResult file =
        readUserFile(QFileInfo(path).absoluteFilePath().toStdString(), UserFileKind::Model);
    if (!file)
        return failed(path, userFileReason(file));
    std::optional<std::vector<Aurel::ObjGroup>> groups = Aurel::parseObjGroups(file.file->bytes);
    if (!groups)
        return failed(path, QStringLiteral("it is not an OBJ file this program can read"));

    glm::vec3 minimum(std::numeric_limits<float>::max());
    glm::vec3 maximum(std::numeric_limits<float>::lowest());
    bool anyPoint = false;
    for (const Aurel::ObjGroup& group : *groups)
        for (const Aurel::Vertex& vertex : group.mesh.vertices) {
            // A corner at infinity or NaN would put the camera nowhere.
            if (!isFinite(vertex.position))
                continue;
            minimum = glm::min(minimum, vertex.position);
            maximum = glm::max(maximum, vertex.position);
            anyPoint = true;
        }
    if (!anyPoint)
        return failed(path, QStringLiteral("it has no triangles"));

    ModelFile model;
    model.path = path;
    model.groups = std::move(*groups);
    model.minimum = minimum;
    model.maximum = maximum;
    return model;
}

std::future<ModelFile> readModelFileInBackground(const QString& path) {
    return std::async(std::launch::async, [path] { return readModelFile(path); });
}

} // namespace all
