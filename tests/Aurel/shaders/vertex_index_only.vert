#version 450
// Draws a full-screen triangle from gl_VertexIndex alone: no vertex attributes.
void main() {
    vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
