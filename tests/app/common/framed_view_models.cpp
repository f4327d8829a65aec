#include "framed_view_models.h"

#include "common/model_framing.h"

#include <QFile>
#include <cmath>
#include <glm/geometric.hpp>
#include <utility>

namespace framed_view_models {

QByteArray squareFacingTheFramedView(float size) {
    const glm::vec3 toCamera(std::cos(all::kFramingAzimuth) * std::sin(all::kFramingPolarAngle),
                             std::cos(all::kFramingPolarAngle),
                             std::sin(all::kFramingAzimuth) * std::sin(all::kFramingPolarAngle));
    const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), toCamera));
    const glm::vec3 up = glm::cross(toCamera, across);
    QByteArray text = "o Square\n";
    for (auto [a, u] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
        const glm::vec3 v = (across * float(a) + up * float(u)) * (size * 0.5f);
        text += "v " + QByteArray::number(v.x) + " " + QByteArray::number(v.y) + " " +
                QByteArray::number(v.z) + "\n";
    }
    text += "f 1 2 3\nf 1 3 4\nf 1 3 2\nf 1 4 3\n";
    return text;
}

bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace framed_view_models
