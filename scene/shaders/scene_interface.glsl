// The blocks the stereo pass fills for every scene program, recognised by the
// endings of their type names: "Camera" gets the camera buffer, "Entity" the
// drawn entity's world matrix (at a dynamic offset), "Lights" the lights
// buffer. Their sets (0, 1 and 2, or 4 where a program's own material takes
// set 2) never collide with a material's sets.
//
// Included by the scene programs; compiled with GL_EXT_multiview, view index 0
// being the left eye.

#ifndef SCENE_LIGHTS_SET
#define SCENE_LIGHTS_SET 2
#endif

// One eye's matrices, 448 bytes; the camera buffer holds the left eye's at
// byte 0 and the right eye's at byte 448.
struct EyeCamera {
    mat4 view;
    mat4 inverseView;
    mat4 projection;
    mat4 inverseProjection;
    mat4 viewProjection;
    mat4 inverseViewProjection;
    mat4 viewport;
};

layout(set = 0, binding = 0) uniform StereoCamera {
    EyeCamera eyes[2];
} camera;

layout(set = 1, binding = 0) uniform DrawnEntity {
    mat4 world;
} entity;

// One light, 80 bytes. Type 0 shines from its entity's position, type 1 along
// `direction` alone, type 2 is a spot at its position along `spotDirection`.
struct Light {
    vec4 color;               // 0
    vec3 direction;           // 16
    float intensity;          // 28
    int type;                 // 32
    float constantAttenuation;  // 36
    float linearAttenuation;    // 40
    float quadraticAttenuation; // 44
    vec3 spotDirection;       // 48
    float cutOffAngle;        // 60, degrees
    vec3 worldPosition;       // 64
    float padding;            // 76
};

const int kMaxLights = 8;

layout(set = SCENE_LIGHTS_SET, binding = 0) uniform SceneLights {
    Light lights[kMaxLights]; // 0
    int lightCount;           // 640
} lighting;

EyeCamera eyeCamera() {
    return camera.eyes[gl_ViewIndex];
}

vec3 eyePosition() {
    return camera.eyes[gl_ViewIndex].inverseView[3].xyz;
}
