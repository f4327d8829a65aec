#pragma once

#include <QMatrix4x4>
#include <glm/mat4x4.hpp>

// The camera model keeps column-major glm matrices; Qt 3D wants QMatrix4x4.
// QMatrix4x4's float constructor reads row by row, so the glm storage order
// describes the transpose, which is undone afterwards: the result is the same
// matrix, element for element.
inline QMatrix4x4 toQMatrix4x4(const glm::mat4& matrix) {
    return QMatrix4x4(&matrix[0][0]).transposed();
}
