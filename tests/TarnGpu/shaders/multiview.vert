#version 450
#extension GL_EXT_multiview : require

// Draws one half of the target per view: view 0 the left half in red, view 1
// the right half in green. Six vertices, no vertex buffer.
layout(location = 0) out vec4 color;

void main()
{
    const vec2 corners[6] = vec2[](vec2(-1.0, -1.0), vec2(0.0, -1.0), vec2(0.0, 1.0),
                                   vec2(-1.0, -1.0), vec2(0.0, 1.0), vec2(-1.0, 1.0));
    vec2 position = corners[gl_VertexIndex];
    position.x += float(gl_ViewIndex);
    gl_Position = vec4(position, 0.0, 1.0);
    color = gl_ViewIndex == 0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0);
}
