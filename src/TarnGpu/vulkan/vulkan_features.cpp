/*
 * Copies feature flags between the layer's AdapterFeatures and two Vulkan structs, the core
 * features and the descriptor indexing features, in both directions. Two macro lists hold the
 * field names, and each list drives one reading function and one writing function, so the two
 * directions cannot drift apart. A single assignment macro serves all four functions, which works
 * because each of them calls its source "from" and its destination "to". Nothing is checked or
 * logged here: what a struct says is copied as it stands.
 */
#include "TarnGpu/vulkan/vulkan_features.h"

// Fields that carry the same name in AdapterFeatures and in Vulkan's structs.
#define TARNGPU_CORE_FEATURES(X)                                                                             \
    X(robustBufferAccess)                                                                                    \
    X(fullDrawIndexUint32)                                                                                   \
    X(imageCubeArray)                                                                                        \
    X(independentBlend)                                                                                      \
    X(geometryShader)                                                                                        \
    X(tessellationShader)                                                                                    \
    X(sampleRateShading)                                                                                     \
    X(dualSrcBlend)                                                                                          \
    X(logicOp)                                                                                               \
    X(multiDrawIndirect)                                                                                     \
    X(drawIndirectFirstInstance)                                                                             \
    X(depthClamp)                                                                                            \
    X(depthBiasClamp)                                                                                        \
    X(fillModeNonSolid)                                                                                      \
    X(depthBounds)                                                                                           \
    X(wideLines)                                                                                             \
    X(largePoints)                                                                                           \
    X(alphaToOne)                                                                                            \
    X(multiViewport)                                                                                         \
    X(samplerAnisotropy)                                                                                     \
    X(textureCompressionETC2)                                                                                \
    X(textureCompressionASTC_LDR)                                                                            \
    X(textureCompressionBC)                                                                                  \
    X(occlusionQueryPrecise)                                                                                 \
    X(pipelineStatisticsQuery)                                                                               \
    X(vertexPipelineStoresAndAtomics)                                                                        \
    X(fragmentStoresAndAtomics)                                                                              \
    X(shaderTessellationAndGeometryPointSize)                                                                \
    X(shaderImageGatherExtended)                                                                             \
    X(shaderStorageImageExtendedFormats)                                                                     \
    X(shaderStorageImageMultisample)                                                                         \
    X(shaderStorageImageReadWithoutFormat)                                                                   \
    X(shaderStorageImageWriteWithoutFormat)                                                                  \
    X(shaderUniformBufferArrayDynamicIndexing)                                                               \
    X(shaderSampledImageArrayDynamicIndexing)                                                                \
    X(shaderStorageBufferArrayDynamicIndexing)                                                               \
    X(shaderStorageImageArrayDynamicIndexing)                                                                \
    X(shaderClipDistance)                                                                                    \
    X(shaderCullDistance)                                                                                    \
    X(shaderFloat64)                                                                                         \
    X(shaderInt64)                                                                                           \
    X(shaderInt16)                                                                                           \
    X(shaderResourceResidency)                                                                               \
    X(shaderResourceMinLod)                                                                                  \
    X(sparseBinding)                                                                                         \
    X(sparseResidencyBuffer)                                                                                 \
    X(sparseResidencyImage2D)                                                                                \
    X(sparseResidencyImage3D)                                                                                \
    X(sparseResidency2Samples)                                                                               \
    X(sparseResidency4Samples)                                                                               \
    X(sparseResidency8Samples)                                                                               \
    X(sparseResidency16Samples)                                                                              \
    X(sparseResidencyAliased)                                                                                \
    X(variableMultisampleRate)                                                                               \
    X(inheritedQueries)

// Kept apart from the core list because these fields live in a Vulkan struct of their own. A name
// added here must exist in both AdapterFeatures and that struct, or the expansions below do not
// compile. Each entry but the last needs its trailing backslash, and a // comment must not be put
// inside the list: lines are joined before comments are removed, so it would swallow the entries
// after it.
#define TARNGPU_DESCRIPTOR_INDEXING_FEATURES(X)                                                              \
    X(shaderInputAttachmentArrayDynamicIndexing)                                                             \
    X(shaderUniformTexelBufferArrayDynamicIndexing)                                                          \
    X(shaderStorageTexelBufferArrayDynamicIndexing)                                                          \
    X(shaderUniformBufferArrayNonUniformIndexing)                                                            \
    X(shaderSampledImageArrayNonUniformIndexing)                                                             \
    X(shaderStorageBufferArrayNonUniformIndexing)                                                            \
    X(shaderStorageImageArrayNonUniformIndexing)                                                             \
    X(shaderInputAttachmentArrayNonUniformIndexing)                                                          \
    X(shaderUniformTexelBufferArrayNonUniformIndexing)                                                       \
    X(shaderStorageTexelBufferArrayNonUniformIndexing)                                                       \
    X(descriptorBindingUniformBufferUpdateAfterBind)                                                         \
    X(descriptorBindingSampledImageUpdateAfterBind)                                                          \
    X(descriptorBindingStorageImageUpdateAfterBind)                                                          \
    X(descriptorBindingStorageBufferUpdateAfterBind)                                                         \
    X(descriptorBindingUniformTexelBufferUpdateAfterBind)                                                    \
    X(descriptorBindingStorageTexelBufferUpdateAfterBind)                                                    \
    X(descriptorBindingUpdateUnusedWhilePending)                                                             \
    X(descriptorBindingPartiallyBound)                                                                       \
    X(descriptorBindingVariableDescriptorCount)                                                              \
    X(runtimeDescriptorArray)

namespace TarnGpu {

// Overwrites only the fields named in the core list and leaves the rest of "to" as they were. The
// descriptor indexing reader writes a set of names that does not overlap with this one, so both
// can fill the same AdapterFeatures in either order.
void readCoreFeatures(const VkPhysicalDeviceFeatures& from, AdapterFeatures& to) {
// Although it is defined inside this function, the macro ignores scope and stays in force for the
// three functions that follow, until the #undef at the end of the last one. Moving this function
// below them, or undefining the macro earlier, would break them. It relies on variables named
// exactly "from" and "to", and on the field types converting implicitly in both directions.
#define TARNGPU_READ(field) to.field = from.field;
    // Expands to one assignment per entry, starting with to.robustBufferAccess =
    // from.robustBufferAccess; and ending with inheritedQueries. Each expansion brings its own
    // semicolon, so none is needed after the list.
    TARNGPU_CORE_FEATURES(TARNGPU_READ)
}

// The reverse of readCoreFeatures, returning a struct by value. A field set in "from" is passed on
// without asking whether the adapter supports it; Vulkan refuses to create a device with an
// unsupported feature, so the caller has to request only what was reported.
VkPhysicalDeviceFeatures toVkCoreFeatures(const AdapterFeatures& from) {
    // Value-initialised, so a Vulkan field that is not in the list goes out as VK_FALSE instead of
    // as an indeterminate value.
    VkPhysicalDeviceFeatures to{};
    // The macro named for reading also does the writing: here "from" is the layer's struct and
    // "to" is Vulkan's, so the same text assigns the other way round.
    TARNGPU_CORE_FEATURES(TARNGPU_READ)
    return to;
}

// The whole body is the list expansion in the braces after the parameters. Only the feature flags
// are taken, while sType and pNext of the Vulkan struct are ignored. The caller must have had
// "from" filled in beforehand, since whatever it holds is copied.
void readDescriptorIndexingFeatures(const VkPhysicalDeviceDescriptorIndexingFeatures& from,
                                    AdapterFeatures& to){TARNGPU_DESCRIPTOR_INDEXING_FEATURES(TARNGPU_READ)}

// Returns the struct by value with no link to any other. To take effect at device creation it has
// to be put in a pNext chain by the caller, who must chain a copy that stays alive until the
// creation call returns, because the chain holds plain pointers.
VkPhysicalDeviceDescriptorIndexingFeatures toVkDescriptorIndexingFeatures(const AdapterFeatures& from) {
    // Vulkan identifies a chained struct by its sType, so it has to be set here; the field lists
    // carry flags only. The members left out of the initialiser are zeroed, which makes pNext null
    // and each flag VK_FALSE until the list assigns it.
    VkPhysicalDeviceDescriptorIndexingFeatures to{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES};
    // Assigns the flags only, so the sType set above survives. The macro must still be defined at
    // this point, which is why its #undef comes after this last use.
    TARNGPU_DESCRIPTOR_INDEXING_FEATURES(TARNGPU_READ)
    return to;
#undef TARNGPU_READ
}

} // namespace TarnGpu
