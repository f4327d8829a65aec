#pragma once

#include <QByteArray>

namespace Qt3DRender {
class QEffect;
}
namespace Qt3DCore {
class QNode;
}

// One effect with one OpenGL 3.2 core technique holding one render pass with
// the given GLSL program and nothing else: no filter keys, no render states.
// Every node is a child of the returned effect.
Qt3DRender::QEffect* createOpenGLEffect(const QByteArray& vertexShader, const QByteArray& fragmentShader,
                                        Qt3DCore::QNode* parent);
