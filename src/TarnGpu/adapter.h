#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vector>

namespace TarnGpu {

class GraphicsApi;

// A physical device of an instance. Adapters are enumerated with their
// instance and live as long as it; this is a reference, not an owner.
class Adapter {
public:
    Adapter() = default;
    Adapter(GraphicsApi* api, const Handle<Adapter_t>& handle);

    const Handle<Adapter_t>& handle() const noexcept { return m_handle; }
    operator Handle<Adapter_t>() const noexcept { return m_handle; }
    bool isValid() const noexcept { return m_handle.isValid(); }

    const AdapterProperties& properties() const;
    const AdapterFeatures& features() const;
    const std::vector<AdapterQueueType>& queueTypes() const;
    const std::vector<Extension>& extensions() const;
    bool supportsPresentation(const Handle<Surface_t>& surface, uint32_t queueTypeIndex) const;
    std::vector<PresentMode> presentModes(const Handle<Surface_t>& surface) const;
    SurfaceCapabilities surfaceCapabilities(const Handle<Surface_t>& surface) const;
    std::vector<SurfaceFormat> surfaceFormats(const Handle<Surface_t>& surface) const;
    // Whether optimally tiled images of `format` can be depth or stencil
    // attachments.
    bool supportsDepthStencilAttachment(Format format) const;

private:
    ApiAdapter* api() const;

    GraphicsApi* m_api = nullptr;
    Handle<Adapter_t> m_handle;
};

} // namespace TarnGpu
