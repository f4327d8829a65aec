/*
 * Implements the instance wrapper: it lists adapters, creates surfaces and devices, and can choose
 * a default adapter and device for a surface. Most methods resolve the instance handle on each
 * call and return an empty result when it is gone, without logging. createDefaultDevice builds on
 * the others: it takes the adapter list, walks the types from adapterPreference, checks queue
 * family 0 and then calls createDevice.
 */
#include "TarnGpu/instance.h"

#include "TarnGpu/graphics_api.h"
#include "TarnGpu/utils/logging.h"

namespace TarnGpu {

namespace {

const char* adapterTypeName(AdapterDeviceType type) {
    switch (type) {
    case AdapterDeviceType::DiscreteGpu:
        return "discrete GPU";
    case AdapterDeviceType::IntegratedGpu:
        return "integrated GPU";
    case AdapterDeviceType::VirtualGpu:
        return "virtual GPU";
    case AdapterDeviceType::Cpu:
        return "CPU";
    default:
        return "other";
    }
}

} // namespace

std::vector<Extension> Instance::extensions() const {
    ApiInstance* instance = resourceManager() ? resourceManager()->getInstance(m_handle) : nullptr;
    return instance ? instance->extensions() : std::vector<Extension>{};
}

// Returns a copy of the cached list. Once filled, the cache is used without resolving the instance
// again, so the returned adapters may refer to an instance that has since been deleted.
std::vector<Adapter> Instance::adapters() {
    if (m_adaptersQueried)
        return m_adapters;
    ApiInstance* instance = resourceManager() ? resourceManager()->getInstance(m_handle) : nullptr;
    if (!instance)
        return {};
    // Set only after the instance resolved, so a failed lookup is tried again next time, while an
    // enumeration that finds no adapters is remembered as an empty list.
    m_adaptersQueried = true;
    for (const auto& handle : instance->queryAdapters(m_handle))
        m_adapters.emplace_back(m_api, handle);
    instance->queryAdapterGroups(m_handle);
    return m_adapters;
}

std::vector<AdapterGroup> Instance::adapterGroups() {
    ApiInstance* instance = resourceManager() ? resourceManager()->getInstance(m_handle) : nullptr;
    return instance ? instance->queryAdapterGroups(m_handle) : std::vector<AdapterGroup>{};
}

// The device handle stays empty because a surface is created from the instance, before any device
// exists.
Surface Instance::createSurface(const SurfaceOptions& options) {
    ApiInstance* instance = resourceManager() ? resourceManager()->getInstance(m_handle) : nullptr;
    if (!instance)
        return {};
    return Surface(m_api, {}, instance->createSurface(options));
}

Device Instance::createDevice(const Adapter& adapter, const DeviceOptions& options) {
    if (!resourceManager())
        return {};
    // Filled by createDevice and then handed to the Device wrapper, so it must be passed on
    // together with the handle from the same call.
    std::vector<QueueRequest> queueRequests;
    const auto handle = resourceManager()->createDevice(adapter.handle(), options, queueRequests);
    if (!handle.isValid())
        return {};
    return Device(m_api, adapter.handle(), handle, queueRequests);
}

// A specific type yields just that type, with no fallback to others. Default yields the whole
// list, from most to least preferred.
std::vector<AdapterDeviceType> Instance::adapterPreference(AdapterDeviceType deviceType) {
    if (deviceType != AdapterDeviceType::Default)
        return {deviceType};
    // Machines without a GPU (virtual machines, remote desktops, CI) only offer
    // a virtual or software adapter; the viewer still has to start there.
    return {AdapterDeviceType::DiscreteGpu, AdapterDeviceType::IntegratedGpu, AdapterDeviceType::VirtualGpu,
            AdapterDeviceType::Cpu, AdapterDeviceType::Other};
}

AdapterAndDevice Instance::createDefaultDevice(const Handle<Surface_t>& surface,
                                               AdapterDeviceType deviceType) {
    const auto logger = Logger::logger();
    // This local copy has to live until the function ends, since selected points into it.
    const std::vector<Adapter> available = adapters();

    const Adapter* selected = nullptr;
    // Type order outranks enumeration order. With adapters listed as CPU, integrated, the discrete
    // pass finds nothing and the integrated pass picks the second one; among adapters of equal
    // type the first listed wins.
    for (const AdapterDeviceType type : adapterPreference(deviceType)) {
        for (const auto& adapter : available) {
            if (adapter.properties().deviceType == type) {
                selected = &adapter;
                break;
            }
        }
        if (selected)
            break;
    }
    if (!selected) {
        logger->critical("Unable to find a suitable Adapter. Aborting...");
        return {};
    }
    const AdapterDeviceType selectedType = selected->properties().deviceType;
    // Warns only when the fallback was automatic; a caller who asked for a CPU or virtual adapter
    // gets no warning.
    if (deviceType == AdapterDeviceType::Default && selectedType != AdapterDeviceType::DiscreteGpu &&
        selectedType != AdapterDeviceType::IntegratedGpu)
        logger->warn("No discrete or integrated GPU found; using the {} adapter \"{}\" (software rendering "
                     "may be slow)",
                     adapterTypeName(selectedType), selected->properties().deviceName);

    const auto& queueTypes = selected->queueTypes();
    const QueueFlags graphicsAndCompute = QueueFlagBits::GraphicsBit | QueueFlagBits::ComputeBit;
    // Comparing with the full mask demands both bits; a plain non-zero test would accept a
    // compute-only family. The empty check must come first to guard the index.
    const bool family0Capable =
        !queueTypes.empty() && (queueTypes[0].flags & graphicsAndCompute) == graphicsAndCompute;
    logger->info("Queue family 0 graphics and compute support: {}", family0Capable);
    logger->info("Supported swapchain present modes:");
    for (const PresentMode mode : selected->presentModes(surface))
        logger->info("  - {}", presentModeName(mode));
    const bool family0Presents = selected->supportsPresentation(surface, 0);
    logger->info("Queue family 0 supports presentation: {}", family0Presents);
    logger->info("Supported adapter extensions:");
    for (const auto& extension : selected->extensions())
        logger->info("  - {} Version {}", extension.name, extension.version);

    // The adapter was chosen by type alone, so a failure here ends the call with an empty result
    // and does not move on to the next adapter.
    if (!family0Presents || !family0Capable) {
        logger->critical("Selected adapter queue family 0 does not meet requirements. Aborting.");
        return {};
    }
    const AdapterFeatures& features = selected->features();
    logger->info("Supports multiview: {}", features.multiView);
    logger->info("Supports Uniform Bind Group Dynamic Indexing: {}",
                 features.hasDescriptorIndexing && features.shaderUniformBufferArrayNonUniformIndexing);

    AdapterAndDevice result;
    result.adapter = *selected;
    // Requests every feature the adapter reports. Device creation can still fail, leaving a valid
    // adapter beside an invalid device, so callers must check the device itself.
    result.device = createDevice(*selected, DeviceOptions{.requestedFeatures = features});
    return result;
}

} // namespace TarnGpu
