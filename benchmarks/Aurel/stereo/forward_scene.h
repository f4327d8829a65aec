#pragma once

#include "Aurel/core/aspect_engine.h"
#include "TarnFoundation/core_application.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"

#include <memory>
#include <vector>

namespace Aurel {
class Material;
class Mesh;
class RenderAspect;
class SrtTransform;
class StereoForwardAlgorithm;
} // namespace Aurel

// A running engine with the stereo forward algorithm on the first Vulkan
// adapter (lavapipe here): mesh renderers in three phases (opaque with frustum
// culling, alpha, unsorted) with 24 materials over two programs and 16 meshes,
// both eyes drawn into a small two-layer target and composed side by side.
// The engine turns the way the program turns it: a processing pass of the
// application delivers the update event the last frame posted.
struct ForwardScene {
    // False without a usable Vulkan device.
    bool create(int renderers);
    ~ForwardScene();

    // One engine turn through the application's posted update event.
    void turn() { application.processEvents(0); }
    // Moves `count` entities spread over the scene.
    void moveEntities(int count);

    TarnFoundation::CoreApplication application;
    TarnGpu::VulkanGraphicsApi api;
    TarnGpu::Instance instance;
    TarnGpu::Adapter adapter;
    TarnGpu::Device device;
    std::unique_ptr<Aurel::AspectEngine> engine;
    Aurel::RenderAspect* aspect = nullptr;
    Aurel::StereoForwardAlgorithm* algorithm = nullptr;
    std::vector<Aurel::Mesh*> meshes;
    std::vector<Aurel::Material*> materials;
    std::vector<Aurel::SrtTransform*> transforms;
    float step = 0.0f;
};
