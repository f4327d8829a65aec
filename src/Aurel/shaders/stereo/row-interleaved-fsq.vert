#version 450
#extension GL_GOOGLE_include_directive : require

#include "fullscreen_quad.glsl"
