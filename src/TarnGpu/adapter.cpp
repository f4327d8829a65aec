/*
 * Answers each question about an adapter by looking up the backend object behind the handle and
 * forwarding the call to it. The lookup is repeated on every call and its pointer is not kept.
 * Where it yields null, as for a default-constructed Adapter, callers get empty or false answers
 * instead of a crash.
 */
#include "TarnGpu/adapter.h"

#include "TarnGpu/graphics_api.h"
#include "TarnGpu/resource_manager.h"

namespace TarnGpu {

namespace {
// These getters return references, so their fallbacks need storage that outlives the call; a
// temporary would dangle.
const AdapterProperties kNoProperties{};
const AdapterFeatures kNoFeatures{};
const std::vector<AdapterQueueType> kNoQueueTypes;
const std::vector<Extension> kNoExtensions;
} // namespace

Adapter::Adapter(GraphicsApi* api, const Handle<Adapter_t>& handle)
    : m_api(api)
    , m_handle(handle) {}

// Every query goes through here and must check for null before using the result.
ApiAdapter* Adapter::api() const {
    return m_api ? m_api->resourceManager()->getAdapter(m_handle) : nullptr;
}

const AdapterProperties& Adapter::properties() const {
    const ApiAdapter* a = api();
    return a ? a->properties() : kNoProperties;
}

const AdapterFeatures& Adapter::features() const {
    const ApiAdapter* a = api();
    return a ? a->features() : kNoFeatures;
}

const std::vector<AdapterQueueType>& Adapter::queueTypes() const {
    const ApiAdapter* a = api();
    return a ? a->queueTypes() : kNoQueueTypes;
}

const std::vector<Extension>& Adapter::extensions() const {
    const ApiAdapter* a = api();
    return a ? a->extensions() : kNoExtensions;
}

// The && stops at a null adapter, so "no adapter" and "not supported" both read as false.
bool Adapter::supportsPresentation(const Handle<Surface_t>& surface, uint32_t queueTypeIndex) const {
    ApiAdapter* a = api();
    return a && a->supportsPresentation(surface, queueTypeIndex);
}

std::vector<PresentMode> Adapter::presentModes(const Handle<Surface_t>& surface) const {
    ApiAdapter* a = api();
    return a ? a->presentModes(surface) : std::vector<PresentMode>{};
}

SurfaceCapabilities Adapter::surfaceCapabilities(const Handle<Surface_t>& surface) const {
    ApiAdapter* a = api();
    return a ? a->surfaceCapabilities(surface) : SurfaceCapabilities{};
}

// Returned by value, so unlike queueTypes() this needs no shared empty vector to refer to.
std::vector<SurfaceFormat> Adapter::surfaceFormats(const Handle<Surface_t>& surface) const {
    ApiAdapter* a = api();
    return a ? a->surfaceFormats(surface) : std::vector<SurfaceFormat>{};
}

bool Adapter::supportsDepthStencilAttachment(Format format) const {
    ApiAdapter* a = api();
    return a && a->supportsDepthStencilAttachment(format);
}

} // namespace TarnGpu
