/*
 * Creates, adopts and deletes Vulkan instances. Creation reduces the default and requested
 * extensions to those the system reports, creates the instance, adds a debug messenger if its
 * extension was enabled, and stores the result in the pool. Adopted instances go into the same
 * pool but are marked as not owned, which deletion checks before making any Vulkan destroy call.
 * Deletion works from the dependents inwards: devices, surfaces, adapters, messenger, instance and
 * finally the pool slot.
 */
#include "TarnGpu/vulkan/vulkan_instance_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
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

bool contains(const std::vector<Extension>& available, const std::string& name) {
    return std::any_of(available.begin(), available.end(),
                       [&](const Extension& e) { return e.name == name; });
}

} // namespace

// Asks for the count, then for the data. Any result but VK_SUCCESS, including VK_INCOMPLETE when
// the list grew between the calls, gives an empty list, with which create enables no extensions at
// all.
std::vector<Extension> VulkanInstanceRegistry::getInstanceExtensions() {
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
    // Bounded by count, not properties.size(), because the second call writes back how many
    // entries it really filled.
    for (uint32_t i = 0; i < count; ++i)
        extensions.push_back({properties[i].extensionName, properties[i].specVersion});
    return extensions;
}

// An extension that isn't available is only warned about and skipped, while a failing
// vkCreateInstance throws std::runtime_error.
Handle<Instance_t> VulkanInstanceRegistry::create(const InstanceOptions& options) {
    VkApplicationInfo appInfo{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    appInfo.pApplicationName = options.applicationName.c_str();
    appInfo.applicationVersion = options.applicationVersion;
    appInfo.pEngineName = "TarnGpu";
    appInfo.engineVersion = kEngineVersion;
    appInfo.apiVersion = VK_API_VERSION_1_2;

    // No built-in layers in this build; the validation layer comes from the
    // options or the environment.
    std::vector<const char*> layers;
    // Layers are passed on without a check, so one that isn't present makes vkCreateInstance fail.
    // The pointers borrow from options, which outlives the call.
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
        // A name already enabled is not added twice: asking for VK_KHR_surface when the defaults
        // brought it in leaves one entry.
        if (std::find(enabled.begin(), enabled.end(), name) == enabled.end())
            enabled.push_back(name);
    }
    // Taken only once enabled is complete: a later push_back could move the strings and leave
    // these pointers dangling. For the same reason enabled is moved away only after
    // vkCreateInstance has read them.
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

    // Stays null if the extension is not enabled, the entry point is not found or creation fails.
    // None of these is fatal, and deleteObject takes null to mean there is no messenger to
    // destroy. Since the messenger is made after the instance, it sees no messages from
    // vkCreateInstance itself.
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

    return emplace(VulkanInstance(&m_manager, instance, messenger, true, std::move(enabled)));
}

void VulkanInstanceRegistry::deleteObject(const Handle<Instance_t>& handle) {
    VulkanInstance* instance = get(handle);
    if (!instance)
        return;
    // Its devices and surfaces cannot outlive it: each goes now, with its slot,
    // so that every handle to it resolves to nothing.
    for (const auto& device : m_manager.devices().liveHandles()) {
        const VulkanAdapter* adapter = m_manager.getAdapter(m_manager.getDevice(device)->adapter);
        if (adapter && adapter->instance == handle) {
            Logger::logger()->warn("Deleting an instance that still has a live device");
            m_manager.deleteDevice(device);
        }
    }
    for (const auto& surface : m_manager.surfaces().liveHandles()) {
        // Surfaces are matched by the raw VkInstance, not by the instance handle as devices are.
        if (m_manager.getSurface(surface)->instance == instance->instance) {
            Logger::logger()->warn("Deleting an instance that still has a live surface");
            m_manager.deleteSurface(surface);
        }
    }
    for (const auto& adapter : instance->adapters)
        m_manager.removeAdapter(adapter);
    // An adopted instance loses only its dependents and its slot here; the VkInstance stays alive
    // for its owner.
    if (instance->owned) {
        if (instance->messenger != VK_NULL_HANDLE) {
            // The messenger is a child of the instance and must go before it. Its destroy function
            // belongs to an extension, so it is looked up through the instance, which therefore
            // still has to exist.
            auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(instance->instance, "vkDestroyDebugUtilsMessengerEXT"));
            if (destroyMessenger)
                destroyMessenger(instance->instance, instance->messenger, nullptr);
        }
        vkDestroyInstance(instance->instance, nullptr);
    }
    // Comes last because the instance pointer used above refers to the object held under this
    // handle.
    remove(handle);
}

// The null messenger and the false owned flag keep deleteObject from destroying anything the owner
// made.
Handle<Instance_t> VulkanInstanceRegistry::adopt(VkInstance instance,
                                                 std::vector<std::string> enabledExtensions) {
    return emplace(VulkanInstance(&m_manager, instance, VK_NULL_HANDLE, false, std::move(enabledExtensions)));
}

} // namespace TarnGpu
