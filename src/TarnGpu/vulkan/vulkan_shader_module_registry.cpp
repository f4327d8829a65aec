/*
 * Wraps SPIR-V words in Vulkan shader modules and keeps them in the registry under handles. A
 * missing device or a failed Vulkan call is logged and yields an empty handle, with no record
 * stored. Deletion by handle goes through the resource manager.
 */
#include "TarnGpu/vulkan/vulkan_shader_module_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<ShaderModule_t> VulkanShaderModuleRegistry::create(const Handle<Device_t>& deviceHandle,
                                                          const std::vector<uint32_t>& code) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating shader module: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // Vulkan wants the size in bytes, not words: 5 words give 20.
    info.codeSize = code.size() * sizeof(uint32_t);
    info.pCode = code.data();
    VkShaderModule module = VK_NULL_HANDLE;
    const VkResult result = vkCreateShaderModule(device->device, &info, nullptr, &module);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating shader module: {}", int(result));
        return {};
    }
    VulkanShaderModule shaderModule;
    shaderModule.shaderModule = module;
    // The record holds the device's handle, not the pointer looked up above.
    shaderModule.device = deviceHandle;
    return emplace(std::move(shaderModule));
}

void VulkanShaderModuleRegistry::deleteObject(const Handle<ShaderModule_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

// Needs the device that created the module, as Vulkan requires.
void VulkanShaderModuleRegistry::destroy(VulkanDevice& device, VulkanShaderModule& module) {
    vkDestroyShaderModule(device.device, module.shaderModule, nullptr);
}

} // namespace TarnGpu
