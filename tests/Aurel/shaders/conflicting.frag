#version 450
// Declares set 0, binding 0 as a texture where introspection.vert has a
// uniform block: the two stages cannot share one set layout.
layout(set = 0, binding = 0) uniform sampler2D conflicting;
layout(location = 0) out vec4 colour;
void main() {
    colour = texture(conflicting, vec2(0.5));
}
