#include "TarnGpu/vulkan/vulkan_instance.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace TarnGpu {

namespace {

// The layer's engine version 0.1.0 in Vulkan's encoding.
constexpr uint32_t kEngineVersion = 4096;

const std::vector<std::string>& defaultInstanceExtensions() {
    static const std::vector<std::string> extensions = {
        VK_KHR_SURFACE_EXTENSION_NAME,
        "VK_KHR_xcb_surface",
        "VK_KHR_xlib_surface",
        "VK_KHR_wayland_surface",
    };
    return extensions;
}

} // namespace

VKAPI_ATTR VkBool32 VKAPI_CALL vulkanDebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (!data)
        return VK_FALSE;
    const char* message = data->pMessage ? data->pMessage : "";
    switch (severity) {
    case VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT:
        Logger::logger()->info("validation layer: {}", message);
        break;
    case VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT:
        Logger::logger()->warn("validation layer: {}", message);
        break;
    case VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT:
        Logger::logger()->error("validation layer: {}", message);
        break;
    default:
        break;
    }
    return VK_FALSE;
}

namespace {

bool contains(const std::vector<Extension>& available, const std::string& name) {
    return std::any_of(available.begin(), available.end(),
                       [&](const Extension& e) { return e.name == name; });
}

} // namespace

std::vector<Extension> VulkanResourceManager::getInstanceExtensions() {
    uint32_t count = 0;
    VkResult result = vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Unable to enumerate instance extensions: {}", int(result));
        return {};
    }
    std::vector<VkExtensionProperties> properties(count);
    result = vkEnumerateInstanceExtensionProperties(nullptr, &count, properties.data());
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Unable to query instance extensions: {}", int(result));
        return {};
    }
    std::vector<Extension> extensions;
    extensions.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        extensions.push_back({properties[i].extensionName, properties[i].specVersion});
    return extensions;
}

Handle<Instance_t> VulkanResourceManager::createInstance(const InstanceOptions& options) {
    VkApplicationInfo appInfo{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    appInfo.pApplicationName = options.applicationName.c_str();
    appInfo.applicationVersion = options.applicationVersion;
    appInfo.pEngineName = "TarnGpu";
    appInfo.engineVersion = kEngineVersion;
    appInfo.apiVersion = VK_API_VERSION_1_2;

    // No built-in layers in this build; the validation layer comes from the
    // options or the environment.
    std::vector<const char*> layers;
    for (const auto& layer : options.layers)
        layers.push_back(layer.c_str());

    const std::vector<Extension> available = getInstanceExtensions();
    std::vector<std::string> enabled;
    for (const auto& name : defaultInstanceExtensions()) {
        if (!contains(available, name)) {
            Logger::logger()->warn("Unable to find default requested extension {}", name);
            continue;
        }
        enabled.push_back(name);
    }
    for (const auto& name : options.extensions) {
        if (!contains(available, name)) {
            Logger::logger()->warn("Unable to find user requested extensions {}", name);
            continue;
        }
        if (std::find(enabled.begin(), enabled.end(), name) == enabled.end())
            enabled.push_back(name);
    }
    std::vector<const char*> extensionNames;
    for (const auto& name : enabled)
        extensionNames.push_back(name.c_str());

    VkInstanceCreateInfo createInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledLayerCount = uint32_t(layers.size());
    createInfo.ppEnabledLayerNames = layers.data();
    createInfo.enabledExtensionCount = uint32_t(extensionNames.size());
    createInfo.ppEnabledExtensionNames = extensionNames.data();

    VkInstance instance = VK_NULL_HANDLE;
    const VkResult result = vkCreateInstance(&createInfo, nullptr, &instance);
    if (result != VK_SUCCESS)
        throw std::runtime_error("Failed to create Vulkan instance: " + resultText(result));

    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    // The entry point may be there without the extension (a layer brings it);
    // using it then is not allowed.
    const bool debugUtils =
        std::find(enabled.begin(), enabled.end(), VK_EXT_DEBUG_UTILS_EXTENSION_NAME) != enabled.end();
    auto createMessenger = debugUtils ? reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
                                            vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"))
                                      : nullptr;
    if (createMessenger) {
        VkDebugUtilsMessengerCreateInfoEXT messengerInfo{
            VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT |
                                        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
        messengerInfo.pfnUserCallback = vulkanDebugCallback;
        if (createMessenger(instance, &messengerInfo, nullptr, &messenger) != VK_SUCCESS)
            messenger = VK_NULL_HANDLE;
    }

    return m_instances.emplace(VulkanInstance(this, instance, messenger, true, std::move(enabled)));
}

void VulkanResourceManager::deleteInstance(const Handle<Instance_t>& handle) {
    VulkanInstance* instance = m_instances.get(handle);
    if (!instance)
        return;
    // Its devices and surfaces cannot outlive it: each goes now, with its slot,
    // so that every handle to it resolves to nothing.
    for (const auto& device : m_devices.liveHandles()) {
        const VulkanAdapter* adapter = m_adapters.get(m_devices.get(device)->adapter);
        if (adapter && adapter->instance == handle) {
            Logger::logger()->warn("Deleting an instance that still has a live device");
            deleteDevice(device);
        }
    }
    for (const auto& surface : m_surfaces.liveHandles()) {
        if (m_surfaces.get(surface)->instance == instance->instance) {
            Logger::logger()->warn("Deleting an instance that still has a live surface");
            deleteSurface(surface);
        }
    }
    for (const auto& adapter : instance->adapters)
        m_adapters.deleteObject(adapter);
    if (instance->owned) {
        if (instance->messenger != VK_NULL_HANDLE) {
            auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(instance->instance, "vkDestroyDebugUtilsMessengerEXT"));
            if (destroyMessenger)
                destroyMessenger(instance->instance, instance->messenger, nullptr);
        }
        vkDestroyInstance(instance->instance, nullptr);
    }
    m_instances.remove(handle);
}

VulkanInstance::VulkanInstance(VulkanResourceManager* resourceManager_, VkInstance instance_,
                               VkDebugUtilsMessengerEXT messenger_, bool owned_,
                               std::vector<std::string> enabledExtensions_)
    : resourceManager(resourceManager_)
    , instance(instance_)
    , messenger(messenger_)
    , owned(owned_)
    , enabledExtensions(std::move(enabledExtensions_)) {}

std::vector<Extension> VulkanInstance::extensions() const {
    return VulkanResourceManager::getInstanceExtensions();
}

bool VulkanInstance::hasEnabledExtension(const std::string& name) const {
    return std::find(enabledExtensions.begin(), enabledExtensions.end(), name) != enabledExtensions.end();
}

std::vector<Handle<Adapter_t>> VulkanInstance::queryAdapters(const Handle<Instance_t>& instanceHandle) {
    if (adaptersQueried)
        return adapters;
    uint32_t count = 0;
    if (vkEnumeratePhysicalDevices(instance, &count, nullptr) != VK_SUCCESS)
        return {};
    std::vector<VkPhysicalDevice> physicalDevices(count);
    if (vkEnumeratePhysicalDevices(instance, &count, physicalDevices.data()) != VK_SUCCESS)
        return {};
    adaptersQueried = true;
    for (VkPhysicalDevice physicalDevice : physicalDevices)
        adapters.push_back(resourceManager->createAdapter(instanceHandle, physicalDevice));
    return adapters;
}

std::vector<AdapterGroup> VulkanInstance::queryAdapterGroups(const Handle<Instance_t>& instanceHandle) {
    const auto allAdapters = queryAdapters(instanceHandle);
    uint32_t count = 0;
    if (vkEnumeratePhysicalDeviceGroups(instance, &count, nullptr) != VK_SUCCESS)
        return {};
    std::vector<VkPhysicalDeviceGroupProperties> groups(count,
                                                        {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_GROUP_PROPERTIES});
    if (vkEnumeratePhysicalDeviceGroups(instance, &count, groups.data()) != VK_SUCCESS)
        return {};
    std::vector<AdapterGroup> result;
    for (const auto& group : groups) {
        AdapterGroup adapterGroup;
        for (uint32_t i = 0; i < group.physicalDeviceCount; ++i) {
            for (const auto& handle : allAdapters) {
                const VulkanAdapter* adapter = resourceManager->getAdapter(handle);
                if (adapter && adapter->physicalDevice == group.physicalDevices[i])
                    adapterGroup.adapters.push_back(handle);
            }
        }
        result.push_back(std::move(adapterGroup));
    }
    return result;
}

Handle<Surface_t> VulkanInstance::createSurface(const SurfaceOptions& options) {
    return resourceManager->createSurface(instance, options);
}

} // namespace TarnGpu
