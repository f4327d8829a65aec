#version 450

layout(set = 0, binding = 0) uniform ColorMaterial {
    vec4 color;
} material;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = material.color;
}
