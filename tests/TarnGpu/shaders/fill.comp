#version 450

// Writes twice the index into every element, plus a pushed offset.
layout(local_size_x = 64) in;
layout(set = 0, binding = 0) buffer Values { uint values[]; };
layout(push_constant) uniform Push { uint offset; } push;

void main()
{
    values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 2u + push.offset;
}
