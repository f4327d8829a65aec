// Two triangles covering the whole target, chosen by the vertex index so that
// the pass needs no vertex buffer.
const vec2 kPositions[6] = vec2[](vec2(-1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0),
                                  vec2(1.0, 1.0), vec2(1.0, -1.0), vec2(-1.0, -1.0));
const vec2 kTexCoords[6] = vec2[](vec2(0.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0),
                                  vec2(1.0, 1.0), vec2(1.0, 0.0), vec2(0.0, 0.0));

layout(location = 1) out vec2 texCoord;

void main()
{
    texCoord = kTexCoords[gl_VertexIndex];
    gl_Position = vec4(kPositions[gl_VertexIndex], 0.5, 1.0);
}
