/*
 * Defines the shared vocabulary of the GPU layer: enumerations, flag sets, small geometry and
 * subresource structures, and two text helpers. Option structures carry these values to the
 * backend, where most can be cast straight to their Vulkan counterparts, so renumbering an
 * enumerator changes what the driver is told. Enumerations ending in FlagBits or FlagBit name
 * single bits or ready-made masks, and the Flags aliases hold combinations of them. A few result
 * and status types use numbers of the layer's own and must be translated, not cast.
 */
#pragma once

#include "TarnGpu/flags.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Enumerations and flag bits of the GPU layer. Every numeric value equals the
// Vulkan value of the same meaning; only the values the system uses are named,
// any other Vulkan value may be cast in.
namespace TarnGpu {

// All bits set, the same value as Vulkan's VK_REMAINING_MIP_LEVELS: the range runs from its base
// level to the last one. It is a marker, so resolve it before doing arithmetic or looping over a
// count.
constexpr uint32_t remainingMipLevels = std::numeric_limits<uint32_t>::max();
constexpr uint32_t remainingArrayLayers = std::numeric_limits<uint32_t>::max();

// The channel order and numeric type decide how bytes are read: B8G8R8A8 swaps red and blue
// against R8G8B8A8, and SRGB variants convert to linear values when sampled.
enum class Format : uint32_t {
    UNDEFINED = 0,
    R8_UNORM = 9,
    R8G8_UNORM = 16,
    R8G8B8A8_UNORM = 37,
    R8G8B8A8_SRGB = 43,
    B8G8R8A8_UNORM = 44,
    B8G8R8A8_SRGB = 50,
    R16G16B16A16_SFLOAT = 97,
    R32_UINT = 98,
    R32_SFLOAT = 100,
    R32G32_SFLOAT = 103,
    R32G32B32_SFLOAT = 106,
    R32G32B32A32_SFLOAT = 109,
    D16_UNORM = 124,
    D32_SFLOAT = 126,
    // Combined formats have a depth and a stencil aspect, so a barrier over the whole texture
    // normally needs both aspect bits.
    D24_UNORM_S8_UINT = 129,
    D32_SFLOAT_S8_UINT = 130,
    // Block-compressed formats store 4x4 texel blocks: 8 bytes each for BC1, 16 for BC3 and BC7.
    // Sizes round up to whole blocks, so a 5x5 BC7 level takes 2x2 blocks, or 64 bytes.
    BC1_RGBA_UNORM_BLOCK = 133,
    BC3_UNORM_BLOCK = 137,
    BC7_UNORM_BLOCK = 145,
};

enum class ColorSpace : uint32_t {
    SRgbNonlinear = 0,
};

enum class TextureType : uint32_t {
    TextureType1D = 0,
    TextureType2D = 1,
    TextureType3D = 2,
    // Vulkan's core image types stop at 3D; there a cube is a 2D image with six layers per cube
    // and a cube-compatible flag, so this value cannot be cast like the others.
    TextureTypeCube = 3,
};

enum class ViewType : uint32_t {
    ViewType1D = 0,
    ViewType2D = 1,
    ViewType3D = 2,
    ViewTypeCube = 3,
    ViewType1DArray = 4,
    ViewType2DArray = 5,
    ViewTypeCubeArray = 6,
};

// Each bit's value is also its sample count, so Samples4Bit is 4.
enum class SampleCountFlagBits : uint32_t {
    Samples1Bit = 1,
    Samples2Bit = 2,
    Samples4Bit = 4,
    Samples8Bit = 8,
};

enum class TextureTiling : uint32_t {
    Optimal = 0,
    Linear = 1,
};

enum class SharingMode : uint32_t {
    Exclusive = 0,
    Concurrent = 1,
};

enum class TextureLayout : uint32_t {
    // As the old layout of a transition, Undefined lets the driver discard the contents; use the
    // real layout when they must survive.
    Undefined = 0,
    General = 1,
    ColorAttachmentOptimal = 2,
    DepthStencilAttachmentOptimal = 3,
    DepthStencilReadOnlyOptimal = 4,
    ShaderReadOnlyOptimal = 5,
    TransferSrcOptimal = 6,
    TransferDstOptimal = 7,
    Preinitialized = 8,
    // Extension values lie far outside the core range, so a layout cannot serve as an array index.
    PresentSrc = 1000001002,
};

// Numbered as the memory allocator numbers its usages, so the value is passed
// through unchanged.
enum class MemoryUsage : uint32_t {
    Unknown = 0,
    GpuOnly = 1,
    CpuOnly = 2,
    CpuToGpu = 3,
    GpuToCpu = 4,
    CpuCopy = 5,
    GpuLazilyAllocated = 6,
};

enum class BufferUsageFlagBits : uint32_t {
    TransferSrcBit = 0x1,
    TransferDstBit = 0x2,
    UniformTexelBufferBit = 0x4,
    StorageTexelBufferBit = 0x8,
    UniformBufferBit = 0x10,
    StorageBufferBit = 0x20,
    IndexBufferBit = 0x40,
    VertexBufferBit = 0x80,
    IndirectBufferBit = 0x100,
};
using BufferUsageFlags = Flags<BufferUsageFlagBits>;
// A scoped enumeration has no built-in |, so this declares one that yields the Flags set. For flag
// enumerations without this line, one operand must first be turned into a Flags value.
TARNGPU_DECLARE_FLAGS(BufferUsageFlagBits)

enum class TextureUsageFlagBits : uint32_t {
    TransferSrcBit = 0x1,
    TransferDstBit = 0x2,
    SampledBit = 0x4,
    StorageBit = 0x8,
    ColorAttachmentBit = 0x10,
    DepthStencilAttachmentBit = 0x20,
    TransientAttachmentBit = 0x40,
    InputAttachmentBit = 0x80,
};
using TextureUsageFlags = Flags<TextureUsageFlagBits>;
TARNGPU_DECLARE_FLAGS(TextureUsageFlagBits)

enum class TextureAspectFlagBits : uint32_t {
    // An empty mask passes testFlag for any set, since (mask & 0) == 0. Use the set's bool
    // conversion to find out whether it is empty.
    None = 0,
    ColorBit = 0x1,
    DepthBit = 0x2,
    StencilBit = 0x4,
};
using TextureAspectFlags = Flags<TextureAspectFlagBits>;
TARNGPU_DECLARE_FLAGS(TextureAspectFlagBits)

enum class ExternalMemoryHandleTypeFlagBits : uint32_t {
    None = 0,
    OpaqueFD = 0x1,
    OpaqueWin32 = 0x2,
    DmaBuf = 0x200,
};
using ExternalMemoryHandleTypeFlags = Flags<ExternalMemoryHandleTypeFlagBits>;

enum class ExternalSemaphoreHandleTypeFlagBits : uint32_t {
    None = 0,
    OpaqueFD = 0x1,
    SyncFD = 0x10,
};
using ExternalSemaphoreHandleTypeFlags = Flags<ExternalSemaphoreHandleTypeFlagBits>;

enum class ExternalFenceHandleTypeFlagBits : uint32_t {
    None = 0,
    OpaqueFD = 0x1,
    // SyncFD is 0x8 for fences but 0x10 for semaphores, so handle types must not be cast from one
    // enumeration to the other.
    SyncFD = 0x8,
};
using ExternalFenceHandleTypeFlags = Flags<ExternalFenceHandleTypeFlagBits>;

enum class FilterMode : uint32_t {
    Nearest = 0,
    Linear = 1,
};

enum class MipmapFilterMode : uint32_t {
    Nearest = 0,
    Linear = 1,
};

enum class AddressMode : uint32_t {
    Repeat = 0,
    MirroredRepeat = 1,
    ClampToEdge = 2,
    ClampToBorder = 3,
};

enum class CompareOperation : uint32_t {
    Never = 0,
    Less = 1,
    Equal = 2,
    LessOrEqual = 3,
    Greater = 4,
    NotEqual = 5,
    GreaterOrEqual = 6,
    Always = 7,
};

enum class ShaderStageFlagBits : uint32_t {
    VertexBit = 0x1,
    TessellationControlBit = 0x2,
    TessellationEvaluationBit = 0x4,
    GeometryBit = 0x8,
    FragmentBit = 0x10,
    ComputeBit = 0x20,
    // The union of the five graphics stages above: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 = 0x1f. Compute is
    // not included, and testFlag with it succeeds only if all five bits are set.
    AllGraphics = 0x1f,
};
using ShaderStageFlags = Flags<ShaderStageFlagBits>;
TARNGPU_DECLARE_FLAGS(ShaderStageFlagBits)

enum class ResourceBindingType : uint32_t {
    Sampler = 0,
    CombinedImageSampler = 1,
    SampledImage = 2,
    StorageImage = 3,
    UniformTexelBuffer = 4,
    StorageTexelBuffer = 5,
    UniformBuffer = 6,
    StorageBuffer = 7,
    DynamicUniformBuffer = 8,
    DynamicStorageBuffer = 9,
    InputAttachment = 10,
};

enum class ResourceBindingFlagBits : uint32_t {
    None = 0,
    UpdateAfterBindBit = 0x1,
    UpdateUnusedWhilePendingBit = 0x2,
    PartiallyBoundBit = 0x4,
    // Vulkan allows a variable count only on the binding with the highest number in its layout.
    VariableBindGroupEntriesCountBit = 0x8,
};
using ResourceBindingFlags = Flags<ResourceBindingFlagBits>;
TARNGPU_DECLARE_FLAGS(ResourceBindingFlagBits)

enum class VertexRate : uint32_t {
    Vertex = 0,
    Instance = 1,
};

enum class PrimitiveTopology : uint32_t {
    PointList = 0,
    LineList = 1,
    LineStrip = 2,
    TriangleList = 3,
    TriangleStrip = 4,
    TriangleFan = 5,
    // The jump from 5 to 10 skips Vulkan's adjacency topologies. Patches are drawn only with
    // tessellation stages in the pipeline.
    PatchList = 10,
};

enum class PolygonMode : uint32_t {
    Fill = 0,
    Line = 1,
    Point = 2,
};

enum class CullModeFlagBits : uint32_t {
    None = 0,
    FrontBit = 0x1,
    BackBit = 0x2,
    // Discards every triangle, while points and lines are still drawn.
    FrontAndBack = 0x3,
};
using CullModeFlags = Flags<CullModeFlagBits>;

enum class FrontFace : uint32_t {
    CounterClockwise = 0,
    Clockwise = 1,
};

enum class BlendFactor : uint32_t {
    Zero = 0,
    One = 1,
    SrcColor = 2,
    OneMinusSrcColor = 3,
    DstColor = 4,
    OneMinusDstColor = 5,
    SrcAlpha = 6,
    // Paired with SrcAlpha this is ordinary transparency: at alpha 0.25 the result is 0.25 of the
    // source plus 0.75 of the destination.
    OneMinusSrcAlpha = 7,
    DstAlpha = 8,
    OneMinusDstAlpha = 9,
};

enum class BlendOperation : uint32_t {
    Add = 0,
    // Subtract is source minus destination and ReverseSubtract the opposite; Min and Max ignore
    // the blend factors.
    Subtract = 1,
    ReverseSubtract = 2,
    Min = 3,
    Max = 4,
};

enum class ColorComponentFlagBits : uint32_t {
    RBit = 0x1,
    GBit = 0x2,
    BBit = 0x4,
    ABit = 0x8,
    AllComponents = 0xf,
};
using ColorComponentFlags = Flags<ColorComponentFlagBits>;

enum class StencilOperation : uint32_t {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    // Clamping stops at the limit while wrapping passes it: with 8 stencil bits, incrementing 255
    // stays 255 here but gives 0 with IncrementAndWrap.
    IncrementAndClamp = 3,
    DecrementAndClamp = 4,
    Invert = 5,
    IncrementAndWrap = 6,
    DecrementAndWrap = 7,
};

enum class StencilFaceFlagBits : uint32_t {
    FrontBit = 0x1,
    BackBit = 0x2,
    FrontAndBack = 0x3,
};
using StencilFaceFlags = Flags<StencilFaceFlagBits>;

enum class ResolveModeFlagBits : uint32_t {
    None = 0,
    SampleZero = 0x1,
    Average = 0x2,
    Min = 0x4,
    Max = 0x8,
};

enum class DynamicState : uint32_t {
    Viewport = 0,
    Scissor = 1,
    LineWidth = 2,
    DepthBias = 3,
    BlendConstants = 4,
    DepthBounds = 5,
    StencilCompareMask = 6,
    StencilWriteMask = 7,
    StencilReference = 8,
};

enum class AttachmentLoadOperation : uint32_t {
    Load = 0,
    Clear = 1,
    // Leaves the old contents undefined, so it fits only attachments that are fully overwritten
    // before being read.
    DontCare = 2,
};

enum class AttachmentStoreOperation : uint32_t {
    Store = 0,
    DontCare = 1,
};

enum class IndexType : uint32_t {
    Uint16 = 0,
    Uint32 = 1,
};

enum class CommandBufferLevel : uint32_t {
    Primary = 0,
    Secondary = 1,
};

enum class PresentMode : uint32_t {
    Immediate = 0,
    Mailbox = 1,
    // The one mode Vulkan requires every presentable surface to support, which makes it the usual
    // fallback.
    Fifo = 2,
    FifoRelaxed = 3,
    SharedDemandRefresh = 1000111000,
    SharedContinuousRefresh = 1000111001,
};

enum class SurfaceTransformFlagBits : uint32_t {
    IdentityBit = 0x1,
};

enum class CompositeAlphaFlagBits : uint32_t {
    OpaqueBit = 0x1,
    PreMultipliedBit = 0x2,
    PostMultipliedBit = 0x4,
    InheritBit = 0x8,
};

enum class QueueFlagBits : uint32_t {
    GraphicsBit = 0x1,
    ComputeBit = 0x2,
    // In Vulkan, graphics and compute queues can transfer even if their family does not report
    // this bit, so its absence alone does not rule a queue out.
    TransferBit = 0x4,
    SparseBindingBit = 0x8,
};
using QueueFlags = Flags<QueueFlagBits>;
TARNGPU_DECLARE_FLAGS(QueueFlagBits)

// 64-bit like synchronization2's; the core barrier entry point takes only the
// low half (see the conversions of the Vulkan backend).
enum class PipelineStageFlagBit : uint64_t {
    None = 0,
    TopOfPipeBit = 0x1,
    DrawIndirectBit = 0x2,
    VertexInputBit = 0x4,
    VertexShaderBit = 0x8,
    FragmentShaderBit = 0x80,
    EarlyFragmentTestBit = 0x100,
    LateFragmentTestBit = 0x200,
    ColorAttachmentOutputBit = 0x400,
    ComputeShaderBit = 0x800,
    TransferBit = 0x1000,
    BottomOfPipeBit = 0x2000,
    HostBit = 0x4000,
    AllGraphicsBit = 0x8000,
    AllCommandsBit = 0x10000,
    // From here on the bits lie above the low 32. A mask holding only CopyBit becomes 0 when cut
    // to 32 bits, so a core barrier needs TransferBit in its place.
    CopyBit = 0x100000000ull,
    ResolveBit = 0x200000000ull,
    BlitBit = 0x400000000ull,
    ClearBit = 0x800000000ull,
};
using PipelineStageFlags = Flags<PipelineStageFlagBit>;
TARNGPU_DECLARE_FLAGS(PipelineStageFlagBit)

enum class AccessFlagBit : uint64_t {
    None = 0,
    IndirectCommandReadBit = 0x1,
    IndexReadBit = 0x2,
    VertexAttributeReadBit = 0x4,
    UniformReadBit = 0x8,
    InputAttachmentReadBit = 0x10,
    ShaderReadBit = 0x20,
    ShaderWriteBit = 0x40,
    ColorAttachmentReadBit = 0x80,
    ColorAttachmentWriteBit = 0x100,
    DepthStencilAttachmentReadBit = 0x200,
    DepthStencilAttachmentWriteBit = 0x400,
    TransferReadBit = 0x800,
    TransferWriteBit = 0x1000,
    HostReadBit = 0x2000,
    HostWriteBit = 0x4000,
    MemoryReadBit = 0x8000,
    MemoryWriteBit = 0x10000,
    // These split ShaderReadBit and ShaderWriteBit into finer kinds of access. They too lie above
    // bit 31 and vanish when the mask is narrowed to 32 bits.
    ShaderSampledReadBit = 0x100000000ull,
    ShaderStorageReadBit = 0x200000000ull,
    ShaderStorageWriteBit = 0x400000000ull,
};
using AccessFlags = Flags<AccessFlagBit>;
TARNGPU_DECLARE_FLAGS(AccessFlagBit)

enum class AdapterDeviceType : uint32_t {
    Other = 0,
    IntegratedGpu = 1,
    DiscreteGpu = 2,
    VirtualGpu = 3,
    Cpu = 4,
    // Not a Vulkan device type, as those named above end at 4; a driver's answer should not be
    // expected to equal it.
    Default = 2147483646,
    MaxEnum = 2147483647,
};

// Result of acquiring and presenting swapchain images.
enum class PresentResult : uint32_t {
    // Zero is a failure here and Success is 4, unlike GpuResult. Compare with the enumerators by
    // name; testing for zero or casting from a GpuResult would give the wrong meaning.
    OutOfMemory = 0,
    DeviceLost = 1,
    OutOfDate = 2,
    SurfaceLost = 3,
    Success = 4,
    // Beyond the driver's own answers: a result the layer does not name, and
    // a call the layer refused before reaching the driver.
    Error = 5,
    InvalidArgument = 6,
};

enum class FenceStatus : uint32_t {
    Signalled = 0,
    Unsignalled = 1,
    Error = 2,
};

// Numeric results as Vulkan reports them.
enum class GpuResult : int32_t {
    // The sign carries meaning: negative values are errors, while positive ones such as NotReady
    // or SuboptimalKHR are statuses of a call that did not fail. Comparing with Success alone
    // treats both groups alike.
    Success = 0,
    NotReady = 1,
    Timeout = 2,
    Incomplete = 5,
    OutOfHostMemory = -1,
    OutOfDeviceMemory = -2,
    InitializationFailed = -3,
    DeviceLost = -4,
    LayerNotPresent = -6,
    ExtensionNotPresent = -7,
    IncompatibleDriver = -9,
    SuboptimalKHR = 1000001003,
    OutOfDateKHR = -1000001004,
};

struct Extent2D {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const Extent2D&, const Extent2D&) = default;
};

struct Extent3D {
    uint32_t width = 0;
    uint32_t height = 0;
    // Depth starts at 1 so that a 2D size needs only width and height; these start at 0 and must
    // be set.
    uint32_t depth = 1;
    friend bool operator==(const Extent3D&, const Extent3D&) = default;
};

struct Offset2D {
    int32_t x = 0;
    int32_t y = 0;
};

struct Offset3D {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

struct TextureSubresourceRange {
    // No aspect is chosen by default, though Vulkan requires at least one, so callers must set it.
    // The other defaults cover the whole texture; with baseMipLevel 2 on a five-level texture, the
    // range is levels 2, 3 and 4.
    TextureAspectFlags aspectMask = TextureAspectFlagBits::None;
    uint32_t baseMipLevel = 0;
    uint32_t levelCount = remainingMipLevels;
    uint32_t baseArrayLayer = 0;
    uint32_t layerCount = remainingArrayLayers;
};

// Names a single mip level, unlike the range above, and defaults to the first colour layer.
// Handling several levels takes one such structure per level.
struct TextureSubresourceLayers {
    TextureAspectFlags aspectMask = TextureAspectFlagBits::ColorBit;
    uint32_t mipLevel = 0;
    uint32_t baseArrayLayer = 0;
    uint32_t layerCount = 1;
};

struct Extension {
    std::string name;
    uint32_t version = 0;
};

// The name a present mode is logged under ("Fifo", "Mailbox", ...).
const char* presentModeName(PresentMode mode);
// Text of a Vulkan result, as used in the layer's exception messages.
std::string resultText(int32_t result);

} // namespace TarnGpu
