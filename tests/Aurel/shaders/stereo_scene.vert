#version 450
#extension GL_EXT_multiview : require

// A scene shader of the stereo forward algorithm: both eyes' cameras in one
// buffer, indexed by the view, the entity's world matrix at a dynamic offset.

struct EyeCamera {
    mat4 view;
    mat4 inverseView;
    mat4 projection;
    mat4 inverseProjection;
    mat4 viewProjection;
    mat4 inverseViewProjection;
    mat4 viewport;
};

layout(std140, set = 0, binding = 0) uniform Camera {
    EyeCamera eyes[2];
} camera;

layout(std140, set = 1, binding = 0) uniform Entity {
    mat4 world;
} entity;

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec4 vertexColor;

layout(location = 0) out vec4 color;

void main() {
    color = vertexColor;
    gl_Position = camera.eyes[gl_ViewIndex].viewProjection * entity.world * vec4(vertexPosition, 1.0);
}
