/*
 * Holds what is known about one Vulkan physical device and answers queries about it through the
 * ApiAdapter interface. Properties, features, queue types and extensions are handed out from
 * stored members, while questions that depend on a surface take its handle and return their answer
 * by value.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

class VulkanAdapter : public ApiAdapter {
public:
    VulkanAdapter() = default;
    VulkanAdapter(VulkanResourceManager* resourceManager, VkPhysicalDevice physicalDevice,
                  const Handle<Instance_t>& instance);

    // These four getters return references into the adapter, so a caller must not keep them longer
    // than the adapter itself.
    const AdapterProperties& properties() const override { return m_properties; }
    const AdapterFeatures& features() const override { return m_features; }
    const std::vector<AdapterQueueType>& queueTypes() const override { return m_queueTypes; }
    const std::vector<Extension>& extensions() const override { return m_extensions; }
    bool supportsPresentation(const Handle<Surface_t>& surface, uint32_t queueTypeIndex) override;
    std::vector<PresentMode> presentModes(const Handle<Surface_t>& surface) override;
    SurfaceCapabilities surfaceCapabilities(const Handle<Surface_t>& surface) override;
    std::vector<SurfaceFormat> surfaceFormats(const Handle<Surface_t>& surface) override;
    bool supportsDepthStencilAttachment(Format format) const override;

    bool hasExtension(const char* name) const;

    VulkanResourceManager* resourceManager = nullptr;
    // Owned by the VkInstance and never destroyed on its own.
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    Handle<Instance_t> instance;

private:
    void queryExtensions();

    AdapterProperties m_properties;
    AdapterFeatures m_features;
    std::vector<AdapterQueueType> m_queueTypes;
    std::vector<Extension> m_extensions;
};

} // namespace TarnGpu
