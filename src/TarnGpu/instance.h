#pragma once

#include "TarnGpu/adapter.h"
#include "TarnGpu/device.h"
#include "TarnGpu/gpu_object.h"
#include "TarnGpu/surface.h"

#include <vector>

namespace TarnGpu {

struct AdapterAndDevice {
    Adapter adapter;
    Device device;
};

class Instance : public GpuObject<Instance_t> {
public:
    using GpuObject::GpuObject;

    std::vector<Extension> extensions() const;
    // Enumerated on first use, then cached.
    std::vector<Adapter> adapters();
    std::vector<AdapterGroup> adapterGroups();
    Surface createSurface(const SurfaceOptions& options);
    Device createDevice(const Adapter& adapter, const DeviceOptions& options = {});

    // Picks an adapter by type preference and makes a device that can draw,
    // compute and present to `surface` on its first queue family. The result
    // is empty (invalid adapter and device) when no adapter fits.
    AdapterAndDevice createDefaultDevice(const Handle<Surface_t>& surface,
                                         AdapterDeviceType deviceType = AdapterDeviceType::Default);

    // The order in which adapter types are tried for a requested type.
    static std::vector<AdapterDeviceType> adapterPreference(AdapterDeviceType deviceType);

private:
    std::vector<Adapter> m_adapters;
    bool m_adaptersQueried = false;
};

} // namespace TarnGpu
