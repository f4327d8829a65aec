#pragma once

#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"
#include "TarnGpu/gpu_core.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Aurel {

// An image for the renderer: its texels (all layers, within a layer all mip
// levels from the largest down) and how it is sampled. Subclasses fix the
// kind of image and know how to load it.
class Texture : public TarnFoundation::Object {
public:
    ~Texture() override;

    // 1: 2D, 2: 3D, 3: cube map; the render side builds no image for others.
    TarnBindings::Property<uint32_t> type;
    TarnBindings::Property<std::string> path;
    TarnBindings::Property<std::vector<uint8_t>> pixelData;
    TarnBindings::Property<uint32_t> width{0};
    TarnBindings::Property<uint32_t> height{0};
    TarnBindings::Property<uint32_t> depth{1};
    TarnBindings::Property<uint32_t> mipLevels{1};
    TarnBindings::Property<uint32_t> arrayLayers{1};
    TarnBindings::Property<TarnGpu::Format> format{TarnGpu::Format::UNDEFINED};
    TarnBindings::Property<TarnGpu::FilterMode> magFilter{TarnGpu::FilterMode::Linear};
    TarnBindings::Property<TarnGpu::FilterMode> minFilter{TarnGpu::FilterMode::Linear};
    TarnBindings::Property<TarnGpu::MipmapFilterMode> mipmapFilter{TarnGpu::MipmapFilterMode::Linear};
    TarnBindings::Property<TarnGpu::AddressMode> addressModeU{TarnGpu::AddressMode::Repeat};
    TarnBindings::Property<TarnGpu::AddressMode> addressModeV{TarnGpu::AddressMode::Repeat};
    TarnBindings::Property<TarnGpu::AddressMode> addressModeW{TarnGpu::AddressMode::Repeat};
    // Never used by this system; kept for symmetry with Buffer.
    TarnBindings::Property<bool> externalMemory{false};
    TarnBindings::Property<int> externalMemoryHandle{0};

    // Any of the properties changed.
    TarnBindings::Signal<Texture*> changed;
    // Emitted first thing in the destructor.
    TarnBindings::Signal<Texture*> destroyed;

protected:
    explicit Texture(uint32_t type);
};

} // namespace Aurel
