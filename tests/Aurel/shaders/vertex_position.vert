#version 450
// Vertex stage of the mesh renderer tests: the standard layout, with the
// position input named as the engine looks for it.
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

layout(location = 0) out vec3 outNormal;
layout(location = 1) out vec2 outTexCoord;

void main() {
    gl_Position = vec4(vertexPosition, 1.0);
    outNormal = vertexNormal;
    outTexCoord = vertexTexCoord;
}
