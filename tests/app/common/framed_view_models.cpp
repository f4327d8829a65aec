/*
 * Builds a square and a box as Wavefront OBJ text and writes such text to disk. The square is
 * turned by the angles from common/model_framing.h, so it follows when those change, while the box
 * stays on the axes. Both list each triangle a second time with its corners reversed, which keeps
 * it visible from behind where back faces are culled.
 */
#include "framed_view_models.h"

#include "common/model_framing.h"

#include <QFile>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <utility>

namespace framed_view_models {

QByteArray squareFacingTheFramedView(float size) {
    const glm::vec3 toCamera(std::cos(all::kFramingAzimuth) * std::sin(all::kFramingPolarAngle),
                             std::cos(all::kFramingPolarAngle),
                             std::sin(all::kFramingAzimuth) * std::sin(all::kFramingPolarAngle));
    // The cross product vanishes when toCamera is parallel to the y axis, so the polar angle must
    // stay clear of 0 and pi.
    const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), toCamera));
    const glm::vec3 up = glm::cross(toCamera, across);
    QByteArray text = "o Square\n";
    // Counterclockwise as seen from the camera, because across x up = toCamera.
    for (auto [a, u] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
        const glm::vec3 v = (across * float(a) + up * float(u)) * (size * 0.5f);
        text += "v " + QByteArray::number(v.x) + " " + QByteArray::number(v.y) + " " +
                QByteArray::number(v.z) + "\n";
    }
    text += "f 1 2 3\nf 1 3 4\nf 1 3 2\nf 1 4 3\n";
    return text;
}

QByteArray boxAroundTheOrigin(float width, float height, float depth) {
    QByteArray text = "o Box\n";
    // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives +x, -y, +z, which is corner 6
    // in the face table.
    for (int i = 0; i < 8; ++i)
        text += "v " + QByteArray::number((i & 1) ? width / 2 : -width / 2) + " " +
                QByteArray::number((i & 2) ? height / 2 : -height / 2) + " " +
                QByteArray::number((i & 4) ? depth / 2 : -depth / 2) + "\n";
    // Each face as corner numbers (OBJ counts from 1) around it.
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                             {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto& f : faces) {
        for (const auto& t : {std::array{f[0], f[1], f[2]}, std::array{f[0], f[2], f[3]}}) {
            text += "f " + QByteArray::number(t[0]) + " " + QByteArray::number(t[1]) + " " +
                    QByteArray::number(t[2]) + "\n";
            text += "f " + QByteArray::number(t[0]) + " " + QByteArray::number(t[2]) + " " +
                    QByteArray::number(t[1]) + "\n";
        }
    }
    return text;
}

bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace framed_view_models
