/*
 * Builds the effect, technique, pass and program as a chain of parents and children, then links
 * them through Qt 3D's own setters.
 */
#include "opengl_effect.h"

#include <Qt3DRender/QEffect>
#include <Qt3DRender/QGraphicsApiFilter>
#include <Qt3DRender/QRenderPass>
#include <Qt3DRender/QShaderProgram>
#include <Qt3DRender/QTechnique>

Qt3DRender::QEffect* createOpenGLEffect(const QByteArray& vertexShader, const QByteArray& fragmentShader,
                                        Qt3DCore::QNode* parent) {
    auto* effect = new Qt3DRender::QEffect(parent);
    auto* technique = new Qt3DRender::QTechnique(effect);
    // The filter belongs to the technique and is changed in place; Qt 3D uses it to match the
    // technique to the running graphics API.
    Qt3DRender::QGraphicsApiFilter* api = technique->graphicsApiFilter();
    api->setApi(Qt3DRender::QGraphicsApiFilter::OpenGL);
    api->setProfile(Qt3DRender::QGraphicsApiFilter::CoreProfile);
    api->setMajorVersion(3);
    api->setMinorVersion(2);

    auto* pass = new Qt3DRender::QRenderPass(technique);
    auto* program = new Qt3DRender::QShaderProgram(pass);
    program->setVertexShaderCode(vertexShader);
    program->setFragmentShaderCode(fragmentShader);
    pass->setShaderProgram(program);

    // Parentage alone does not register a pass or a technique, so both are added explicitly.
    technique->addRenderPass(pass);
    effect->addTechnique(technique);
    return effect;
}
