/*
 * Describes what an instance or device is asked for and what an adapter reports. Adapter
 * properties, features and queue types are read first; DeviceOptions then names the wanted
 * features and queues. AdapterFeatures serves both directions, as a report and as a request, with
 * every flag false until set.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct InstanceOptions {
    std::string applicationName = "TarnGpu Application";
    uint32_t applicationVersion = 1;
    std::vector<std::string> layers;
    std::vector<std::string> extensions;
};

// The defaults describe an adapter that has reported nothing: maxima of zero, and alignments of 1,
// which leave an offset unchanged when rounding up.
struct AdapterLimits {
    uint32_t maxImageDimension2D = 0;
    uint32_t maxImageArrayLayers = 0;
    uint32_t maxBoundDescriptorSets = 0;
    uint32_t maxPushConstantsSize = 0;
    // In Vulkan, the distance in bytes to keep between linear and optimally tiled resources that
    // share one memory allocation.
    uint64_t bufferImageGranularity = 1;
    // Flushes and invalidations of non-coherent memory cover whole multiples of this: with 64, a
    // write to bytes 70 to 80 needs the range 64 to 128.
    uint64_t nonCoherentAtomSize = 1;
    uint64_t minUniformBufferOffsetAlignment = 1;
    uint64_t minStorageBufferOffsetAlignment = 1;
    // Nanoseconds per timestamp tick, in Vulkan's terms.
    float timestampPeriod = 1.0f;
    uint32_t maxMultiviewViewCount = 0;
    // Bit n set: colour attachments may have 2^n samples (Vulkan's sample-count bits).
    uint32_t framebufferColorSampleCounts = 1;
};

struct AdapterProperties {
    uint32_t apiVersion = 0;
    uint32_t driverVersion = 0;
    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
    AdapterDeviceType deviceType = AdapterDeviceType::Other;
    std::string deviceName;
    AdapterLimits limits;
};

// The Vulkan 1.0 features the system asks for, plus the later feature groups
// it relies on. Requested features reach the device unchanged.
struct AdapterFeatures {
    bool robustBufferAccess = false;
    // Without this, Vulkan guarantees 32-bit index values only up to 2^24 - 1.
    bool fullDrawIndexUint32 = false;
    bool imageCubeArray = false;
    bool independentBlend = false;
    bool geometryShader = false;
    bool tessellationShader = false;
    bool sampleRateShading = false;
    bool dualSrcBlend = false;
    bool logicOp = false;
    // Without this, one Vulkan indirect draw call can issue at most one draw.
    bool multiDrawIndirect = false;
    // Without this, firstInstance in an indirect draw command must be 0.
    bool drawIndirectFirstInstance = false;
    bool depthClamp = false;
    bool depthBiasClamp = false;
    bool fillModeNonSolid = false;
    bool depthBounds = false;
    // Without this, the line width must be 1.0.
    bool wideLines = false;
    bool largePoints = false;
    bool alphaToOne = false;
    bool multiViewport = false;
    bool samplerAnisotropy = false;
    bool textureCompressionETC2 = false;
    bool textureCompressionASTC_LDR = false;
    bool textureCompressionBC = false;
    bool occlusionQueryPrecise = false;
    bool pipelineStatisticsQuery = false;
    bool vertexPipelineStoresAndAtomics = false;
    bool fragmentStoresAndAtomics = false;
    bool shaderTessellationAndGeometryPointSize = false;
    bool shaderImageGatherExtended = false;
    bool shaderStorageImageExtendedFormats = false;
    bool shaderStorageImageMultisample = false;
    bool shaderStorageImageReadWithoutFormat = false;
    bool shaderStorageImageWriteWithoutFormat = false;
    bool shaderUniformBufferArrayDynamicIndexing = false;
    bool shaderSampledImageArrayDynamicIndexing = false;
    bool shaderStorageBufferArrayDynamicIndexing = false;
    bool shaderStorageImageArrayDynamicIndexing = false;
    bool shaderClipDistance = false;
    bool shaderCullDistance = false;
    bool shaderFloat64 = false;
    bool shaderInt64 = false;
    bool shaderInt16 = false;
    bool shaderResourceResidency = false;
    bool shaderResourceMinLod = false;
    bool sparseBinding = false;
    bool sparseResidencyBuffer = false;
    bool sparseResidencyImage2D = false;
    bool sparseResidencyImage3D = false;
    bool sparseResidency2Samples = false;
    bool sparseResidency4Samples = false;
    bool sparseResidency8Samples = false;
    bool sparseResidency16Samples = false;
    bool sparseResidencyAliased = false;
    bool variableMultisampleRate = false;
    bool inheritedQueries = false;

    // Allows std430 packing in uniform blocks: a float array then has a stride of 4 bytes instead
    // of 16.
    bool uniformBufferStandardLayout = false;
    bool multiView = false;
    bool multiViewGeometryShader = false;
    bool multiViewTessellationShader = false;

    // Dynamic indexing needs an index that is the same for the invocations running together; the
    // NonUniform flags below let it differ between them.
    bool shaderInputAttachmentArrayDynamicIndexing = false;
    bool shaderUniformTexelBufferArrayDynamicIndexing = false;
    bool shaderStorageTexelBufferArrayDynamicIndexing = false;
    bool shaderUniformBufferArrayNonUniformIndexing = false;
    bool shaderSampledImageArrayNonUniformIndexing = false;
    bool shaderStorageBufferArrayNonUniformIndexing = false;
    bool shaderStorageImageArrayNonUniformIndexing = false;
    bool shaderInputAttachmentArrayNonUniformIndexing = false;
    bool shaderUniformTexelBufferArrayNonUniformIndexing = false;
    bool shaderStorageTexelBufferArrayNonUniformIndexing = false;
    // Update-after-bind lets a descriptor be rewritten after its set was bound in a command
    // buffer, without invalidating that recording.
    bool descriptorBindingUniformBufferUpdateAfterBind = false;
    bool descriptorBindingSampledImageUpdateAfterBind = false;
    bool descriptorBindingStorageImageUpdateAfterBind = false;
    bool descriptorBindingStorageBufferUpdateAfterBind = false;
    bool descriptorBindingUniformTexelBufferUpdateAfterBind = false;
    bool descriptorBindingStorageTexelBufferUpdateAfterBind = false;
    bool descriptorBindingUpdateUnusedWhilePending = false;
    // Descriptors that the shader does not use may then be left unwritten.
    bool descriptorBindingPartiallyBound = false;
    bool descriptorBindingVariableDescriptorCount = false;
    bool runtimeDescriptorArray = false;
    // Whether the adapter reported descriptor-indexing features at all.
    bool hasDescriptorIndexing = false;

    bool synchronization2 = false;
};

struct AdapterQueueType {
    QueueFlags flags;
    uint32_t availableQueues = 0;
    // In Vulkan, 0 means no timestamp support; otherwise only this many low bits count, so with 36
    // keep value & (2^36 - 1).
    uint32_t timestampValidBits = 0;
    // Vulkan uses (0, 0, 0) to say that only whole mip levels can be transferred.
    Extent3D minImageTransferGranularity;
};

// Keep count and priorities in step: Vulkan takes one priority from 0.0 to 1.0 per queue, so 3
// queues need three values, such as {1.0, 0.5, 0.5}.
struct QueueRequest {
    uint32_t queueTypeIndex = 0;
    uint32_t count = 1;
    std::vector<float> priorities = {1.0f};
};

struct DeviceOptions {
    std::vector<std::string> layers;
    std::vector<std::string> extensions;
    AdapterFeatures requestedFeatures;
    std::vector<QueueRequest> queues;
    std::vector<Handle<Adapter_t>> adapterGroup;
};

} // namespace TarnGpu
