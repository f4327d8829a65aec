/*
 * Turns the words of one SPIR-V module into a ShaderModuleInfo. introspectShaderModule wraps
 * introspect in an exception guard; introspect checks the header, runs the validator, lets the
 * parser build a compiler handle and gives that to an Introspector, which reads the resource
 * lists. The order matters: validation comes before parsing, and blocksLaidOut before the calls
 * that ask for offsets and sizes. Parser handles belong to one context that is destroyed when
 * introspect returns, so the results hold copies of names and numbers. A broken module gives
 * nothing, while a resource list that cannot be read leaves its own part empty.
 */
#include "Aurel/formats/shader_introspection.h"

#include "TarnFoundation/logging.h"

#include <algorithm>
#include <map>
#include <memory>
#include <spdlog/spdlog.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv_cross_c.h>

namespace Aurel {

namespace {

using TarnGpu::Format;
using TarnGpu::ResourceBindingType;

// SPIR-V's magic number, and how deep and how large a block layout may grow:
// a block cannot legitimately nest that deep, and a crafted module could
// otherwise reference one struct from every member of every level.
constexpr uint32_t kSpirvMagic = 0x07230203;
// SPIR-V's universal limit for the id bound. The parser sizes its tables by
// the header's bound, so a larger one would let a tiny file claim gigabytes.
constexpr uint32_t kMaxIdBound = 0x3fffff;
// The outermost struct has depth 0. laidOut refuses a module whose structs nest deeper than this,
// while blockLayout stops listing members at this depth and still reports the struct's name and
// size.
constexpr int kMaxBlockDepth = 16;
// Counts members visited within one block, not distinct struct types, because a shared struct is
// walked again at each use. With eight members per level, each holding the next level's struct,
// four levels already give 8 + 64 + 512 + 4096 = 4680 visits, which is over the limit.
constexpr size_t kMaxBlockEntries = 4096;

// Vulkan's descriptor types beyond those the GPU layer names.
constexpr auto kInputAttachment = static_cast<ResourceBindingType>(10);
constexpr auto kAccelerationStructure = static_cast<ResourceBindingType>(1000150000);

std::shared_ptr<spdlog::logger> logger() {
    return TarnFoundation::createLogger("shader program");
}

// An execution model without a case here gives empty flags instead of an error, so such a module
// is still read and its bindings carry no stage.
TarnGpu::ShaderStageFlags stageOf(SpvExecutionModel model) {
    using TarnGpu::ShaderStageFlagBits;
    switch (model) {
    case SpvExecutionModelVertex:
        return ShaderStageFlagBits::VertexBit;
    case SpvExecutionModelTessellationControl:
        return ShaderStageFlagBits::TessellationControlBit;
    case SpvExecutionModelTessellationEvaluation:
        return ShaderStageFlagBits::TessellationEvaluationBit;
    case SpvExecutionModelGeometry:
        return ShaderStageFlagBits::GeometryBit;
    case SpvExecutionModelFragment:
        return ShaderStageFlagBits::FragmentBit;
    case SpvExecutionModelGLCompute:
        return ShaderStageFlagBits::ComputeBit;
    default:
        return {};
    }
}

// Vulkan format of an input variable of `vectorSize` components.
Format inputFormat(spvc_basetype type, unsigned vectorSize) {
    // Guards the table lookup in `pick`: a size of 0 would wrap `vectorSize - 1` around and a size
    // of 5 would read past the four values.
    if (vectorSize < 1 || vectorSize > 4)
        return Format::UNDEFINED;
    // Selects by component count: a three-component FP32 input takes index 2 of {100, 103, 106,
    // 109} and so becomes format 106.
    auto pick = [vectorSize](uint32_t one, uint32_t two, uint32_t three, uint32_t four) {
        const uint32_t values[] = {one, two, three, four};
        return static_cast<Format>(values[vectorSize - 1]);
    };
    switch (type) {
    case SPVC_BASETYPE_FP32:
        return pick(100, 103, 106, 109);
    case SPVC_BASETYPE_INT32:
        return pick(99, 102, 105, 108);
    case SPVC_BASETYPE_UINT32:
        return pick(98, 101, 104, 107);
    case SPVC_BASETYPE_FP16:
        return pick(76, 83, 90, 97);
    case SPVC_BASETYPE_FP64:
        return pick(112, 115, 118, 121);
    case SPVC_BASETYPE_INT16:
        return pick(75, 82, 89, 96);
    case SPVC_BASETYPE_UINT16:
        return pick(74, 81, 88, 95);
    case SPVC_BASETYPE_INT8:
        return pick(14, 21, 28, 42);
    case SPVC_BASETYPE_UINT8:
        return pick(13, 20, 27, 41);
    default:
        return Format::UNDEFINED;
    }
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string. The
// text is copied because the parser's own storage goes away with its context.
std::string nameOf(const char* name) {
    return name ? std::string(name) : std::string();
}

// One parsed module. Every call into the parser can fail on a broken module;
// failures give empty or zero results here and are noted in `partFailed`.
class Introspector {
public:
    // Borrows the handle without owning it. The context that owns the compiler must outlive this
    // object.
    explicit Introspector(spvc_compiler compiler)
        : m_compiler(compiler) {}

    // Queries the module once per resource kind and groups what it finds by set number. If one
    // list cannot be read the whole result is dropped, so a caller never takes a partial layout
    // for a complete one.
    std::optional<std::vector<ShaderDescriptorSet>> descriptorSets(spvc_resources resources,
                                                                   TarnGpu::ShaderStageFlags stage) {
        struct Kind {
            spvc_resource_type type;
            ResourceBindingType bindingType;
        };
        const Kind kinds[] = {
            {SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, ResourceBindingType::UniformBuffer},
            {SPVC_RESOURCE_TYPE_STORAGE_BUFFER, ResourceBindingType::StorageBuffer},
            {SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, ResourceBindingType::CombinedImageSampler},
            {SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, ResourceBindingType::SampledImage},
            {SPVC_RESOURCE_TYPE_STORAGE_IMAGE, ResourceBindingType::StorageImage},
            {SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, ResourceBindingType::Sampler},
            {SPVC_RESOURCE_TYPE_SUBPASS_INPUT, kInputAttachment},
            {SPVC_RESOURCE_TYPE_ACCELERATION_STRUCTURE, kAccelerationStructure},
        };
        // Keyed by set number, so the loop at the end yields ascending sets even though resources
        // arrive grouped by kind. Set numbers may have gaps: a module using sets 0 and 2 gives two
        // entries.
        std::map<uint32_t, std::vector<ShaderResourceBinding>> sets;
        for (const Kind& kind : kinds) {
            const spvc_reflected_resource* list = nullptr;
            size_t count = 0;
            if (spvc_resources_get_resource_list_for_type(resources, kind.type, &list, &count) !=
                SPVC_SUCCESS)
                return std::nullopt;
            for (size_t i = 0; i < count; ++i) {
                const auto& resource = list[i];
                ShaderResourceBinding binding;
                // The parser returns 0 for a decoration that is absent, so a resource without
                // Binding is reported at binding 0; the DescriptorSet lookup further down behaves
                // the same way.
                binding.binding = spvc_compiler_get_decoration(m_compiler, resource.id, SpvDecorationBinding);
                // Needs `type_id`, which still carries the array dimensions. The image and block
                // lookups use `base_type_id`, where they are stripped.
                binding.count = descriptorCount(resource.type_id);
                binding.type = refineImageType(kind.bindingType, resource.base_type_id);
                binding.stages = stage;
                binding.name = nameOf(spvc_compiler_get_name(m_compiler, resource.id));
                const bool isBlock = kind.type == SPVC_RESOURCE_TYPE_UNIFORM_BUFFER ||
                                     kind.type == SPVC_RESOURCE_TYPE_STORAGE_BUFFER;
                if (isBlock) {
                    // Starts afresh for each resource, so one large block does not use up the
                    // entry budget of the next.
                    size_t entries = 0;
                    binding.block = blockLayout(resource.base_type_id, binding.name, 0, 0, entries);
                }
                // Has to follow the layout step, which fills in the struct's type name. Images and
                // samplers skip that step and come out as Plain.
                binding.blockKind = uniformBlockKind(binding.block.typeName);
                // The descriptor type has to agree with how the block is bound: a uniform block
                // whose type is named "PerEntity" changes here from UniformBuffer to
                // DynamicUniformBuffer.
                if (binding.blockKind == UniformBlockKind::Entity)
                    binding.type = ResourceBindingType::DynamicUniformBuffer;
                const uint32_t set =
                    spvc_compiler_get_decoration(m_compiler, resource.id, SpvDecorationDescriptorSet);
                // Within a set, bindings stay in discovery order: by the kind table first, then by
                // the parser's list. They are not sorted by binding number.
                sets[set].push_back(std::move(binding));
            }
        }
        std::vector<ShaderDescriptorSet> result;
        for (auto& [set, bindings] : sets)
            result.push_back({set, std::move(bindings)});
        return result;
    }

    // Produces one range per push-constant block, running from its lowest member offset to its
    // declared end. One failed query discards all ranges.
    std::optional<std::vector<TarnGpu::PushConstantRange>>
    pushConstantRanges(spvc_resources resources, TarnGpu::ShaderStageFlags stage) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        if (spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_PUSH_CONSTANT, &list,
                                                      &count) != SPVC_SUCCESS)
            return std::nullopt;
        std::vector<TarnGpu::PushConstantRange> ranges;
        for (size_t i = 0; i < count; ++i) {
            spvc_type type = spvc_compiler_get_type_handle(m_compiler, list[i].base_type_id);
            if (!type)
                return std::nullopt;
            size_t size = 0;
            if (spvc_compiler_get_declared_struct_size(m_compiler, type, &size) != SPVC_SUCCESS)
                return std::nullopt;
            // The range starts at the first member: a block whose members are
            // placed after another stage's range covers only its own bytes.
            uint64_t first = size;
            // The minimum is taken over all members because SPIR-V does not require them to be
            // declared in offset order.
            const unsigned members = spvc_type_get_num_member_types(type);
            for (unsigned m = 0; m < members; ++m) {
                unsigned offset = 0;
                if (spvc_compiler_type_struct_member_offset(m_compiler, type, m, &offset) != SPVC_SUCCESS)
                    return std::nullopt;
                first = std::min<uint64_t>(first, offset);
            }
            // With no members there was no offset to take the minimum of, so the range starts at
            // 0.
            if (members == 0)
                first = 0;
            // Keeps the two narrowing casts below lossless; `first` never exceeds `size`, so the
            // subtraction cannot wrap either.
            if (size > UINT32_MAX)
                return std::nullopt;
            // For example, two 16-byte members at offsets 64 and 80 give a declared size of 96 and
            // a `first` of 64, hence a range with offset 64 and size 32.
            ranges.push_back(
                {.offset = uint32_t(first), .size = uint32_t(size - first), .shaderStages = stage});
        }
        return ranges;
    }

    // Lists the stage inputs in the parser's order, which need not be ascending by location. An
    // input whose type has no matching format is kept with UNDEFINED instead of failing the list.
    std::optional<std::vector<ShaderVertexInput>> inputVariables(spvc_resources resources) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        if (spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list,
                                                      &count) != SPVC_SUCCESS)
            return std::nullopt;
        std::vector<ShaderVertexInput> inputs;
        for (size_t i = 0; i < count; ++i) {
            spvc_type type = spvc_compiler_get_type_handle(m_compiler, list[i].base_type_id);
            if (!type)
                return std::nullopt;
            inputs.push_back({
                .name = nameOf(spvc_compiler_get_name(m_compiler, list[i].id)),
                .location = spvc_compiler_get_decoration(m_compiler, list[i].id, SpvDecorationLocation),
                .format = inputFormat(spvc_type_get_basetype(type), spvc_type_get_vector_size(type)),
                .semantic = nameOf(
                    spvc_compiler_get_decoration_string(m_compiler, list[i].id, SpvDecorationUserSemantic)),
            });
        }
        return inputs;
    }

    // Whether every block the module declares (uniform and storage buffers,
    // push constants) gives each member an Offset, nested structs included.
    // SPIRV-Cross looks a member's Offset and MatrixStride up without checking
    // that the member has decorations at all, and reads past its tables when
    // it has none; the validator lets such a struct through when it carries no
    // Block decoration, since only Vulkan's own rules ask for explicit layout.
    bool blocksLaidOut(spvc_resources resources) {
        // A list that cannot be read counts as not laid out, since nothing is then known about its
        // members.
        for (spvc_resource_type type : {SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, SPVC_RESOURCE_TYPE_STORAGE_BUFFER,
                                        SPVC_RESOURCE_TYPE_PUSH_CONSTANT}) {
            const spvc_reflected_resource* list = nullptr;
            size_t count = 0;
            if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS)
                return false;
            for (size_t i = 0; i < count; ++i) {
                size_t entries = 0;
                if (!laidOut(list[i].base_type_id, 0, entries))
                    return false;
            }
        }
        return true;
    }

private:
    // Walks the struct's members depth first. `entries` is passed by reference so that the whole
    // tree under one block shares a single budget, which bounds the work even when structs are
    // reused many times.
    bool laidOut(spvc_type_id structId, int depth, size_t& entries) {
        spvc_type type = spvc_compiler_get_type_handle(m_compiler, structId);
        if (!type || depth > kMaxBlockDepth)
            return false;
        const unsigned members = spvc_type_get_num_member_types(type);
        for (unsigned m = 0; m < members; ++m) {
            if (++entries > kMaxBlockEntries ||
                !spvc_compiler_has_member_decoration(m_compiler, structId, m, SpvDecorationOffset))
                return false;
            // Runs after the Offset check on the same member, so a nested struct is entered only
            // when its own position is known.
            spvc_type member = spvc_compiler_get_type_handle(m_compiler, spvc_type_get_member_type(type, m));
            if (!member)
                return false;
            // An array of structs also has the struct base type. Its base type id leads past the
            // array to the struct that carries the member decorations, which is the id the
            // recursion needs.
            if (spvc_type_get_basetype(member) == SPVC_BASETYPE_STRUCT &&
                !laidOut(spvc_type_get_base_type_id(member), depth + 1, entries))
                return false;
        }
        return true;
    }

    // Multiplies all array dimensions: a resource declared [4][3] gives 12, and one that is no
    // array gives 1. A runtime-sized dimension has length 0 and makes the product 0.
    uint32_t descriptorCount(spvc_type_id typeId) {
        spvc_type type = spvc_compiler_get_type_handle(m_compiler, typeId);
        if (!type)
            return 1;
        uint64_t count = 1;
        const unsigned dimensions = spvc_type_get_num_array_dimensions(type);
        for (unsigned d = 0; d < dimensions; ++d) {
            // For a dimension that is not a literal, this value is the id of a constant and not a
            // length, so it must be resolved before it is multiplied.
            uint64_t length = spvc_type_get_array_dimension(type, d);
            if (!spvc_type_array_dimension_is_literal(type, d)) {
                // Sized by a specialisation constant: its default value counts.
                spvc_constant constant =
                    spvc_compiler_get_constant_handle(m_compiler, spvc_constant_id(length));
                length = constant ? spvc_constant_get_scalar_u32(constant, 0, 0) : 1;
            }
            // Both factors fit in 32 bits, so the 64-bit product cannot overflow before it is
            // clamped: 65536 * 65536 becomes 4294967295 instead of wrapping to 0.
            count = std::min<uint64_t>(count * length, UINT32_MAX);
        }
        return uint32_t(count);
    }

    // The parser lists texel buffers among the images, but Vulkan has separate descriptor types
    // for them. Other kinds return early, before the image query, because their types have no
    // image dimension.
    ResourceBindingType refineImageType(ResourceBindingType type, spvc_type_id baseTypeId) {
        if (type != ResourceBindingType::CombinedImageSampler && type != ResourceBindingType::SampledImage &&
            type != ResourceBindingType::StorageImage)
            return type;
        spvc_type base = spvc_compiler_get_type_handle(m_compiler, baseTypeId);
        if (!base || spvc_type_get_image_dimension(base) != SpvDimBuffer)
            return type;
        return type == ResourceBindingType::StorageImage ? ResourceBindingType::StorageTexelBuffer
                                                         : ResourceBindingType::UniformTexelBuffer;
    }

    // Builds the tree of a block recursively. Offsets stay relative to the direct parent, so a
    // member at 16 inside a struct placed at 64 lies at byte 80 of the block.
    BlockLayout blockLayout(spvc_type_id typeId, std::string name, uint32_t offset, int depth,
                            size_t& entries) {
        BlockLayout layout{.name = std::move(name), .offset = offset};
        // A member that is no struct ends the recursion here with just its name and offset; the
        // caller adds its size.
        spvc_type type = spvc_compiler_get_type_handle(m_compiler, typeId);
        if (!type || spvc_type_get_basetype(type) != SPVC_BASETYPE_STRUCT)
            return layout;
        // Names and offsets are stored on the struct itself, so a type that is an array of structs
        // is first reduced to its element struct.
        const spvc_type_id structId = spvc_type_get_base_type_id(type);
        spvc_type structType = spvc_compiler_get_type_handle(m_compiler, structId);
        if (!structType)
            return layout;
        layout.typeName = nameOf(spvc_compiler_get_name(m_compiler, structId));
        // This is the size of one struct. It stands for the outermost block, while for a nested
        // one the caller replaces it: an array of four 32-byte structs packed without gaps gets 32
        // here and 128 afterwards.
        size_t size = 0;
        if (spvc_compiler_get_declared_struct_size(m_compiler, structType, &size) == SPVC_SUCCESS)
            layout.size = uint32_t(std::min<size_t>(size, UINT32_MAX));
        if (depth >= kMaxBlockDepth)
            return layout;

        const unsigned members = spvc_type_get_num_member_types(structType);
        // Running out of entries shortens the list instead of failing. The counter is shared with
        // the recursive calls, so members of nested structs count too.
        for (unsigned m = 0; m < members && entries < kMaxBlockEntries; ++m) {
            ++entries;
            unsigned memberOffset = 0;
            size_t memberSize = 0;
            // Relies on blocksLaidOut having accepted the module, because these lookups assume the
            // decorations exist. If a call reports an error, the value stays 0.
            spvc_compiler_type_struct_member_offset(m_compiler, structType, m, &memberOffset);
            spvc_compiler_get_declared_struct_member_size(m_compiler, structType, m, &memberSize);
            BlockLayout member = blockLayout(spvc_type_get_member_type(structType, m),
                                             nameOf(spvc_compiler_get_member_name(m_compiler, structId, m)),
                                             memberOffset, depth + 1, entries);
            // A member's own size is what the block reserves for it, arrays included.
            member.size = uint32_t(std::min<size_t>(memberSize, UINT32_MAX));
            layout.members.push_back(std::move(member));
        }
        return layout;
    }

    spvc_compiler m_compiler;
};

std::optional<ShaderModuleInfo> introspect(std::span<const uint32_t> code, bool withInputVariables) {
    auto log = logger();
    // Ends every rejection below with the same warning and an empty result. It takes an int so
    // that the parser's result codes can be logged as numbers.
    auto failed = [&](int result) -> std::optional<ShaderModuleInfo> {
        log->warn("Shader Module Introspection Failed: {}", result);
        return std::nullopt;
    };
    // The parser expects at least a header and SPIR-V's magic number.
    if (code.size() < 5 || code[0] != kSpirvMagic || code[3] > kMaxIdBound)
        return failed(SPVC_ERROR_INVALID_SPIRV);
    // SPIRV-Cross trusts its input and reads out of bounds on malformed
    // modules, so a module from disk passes SPIRV-Tools' validator first (core
    // rules of any SPIR-V version, no environment's extra rules).
    std::string invalid;
    // Declared after `invalid`, which its message consumer captures by reference, so the string
    // outlives the validator.
    spvtools::SpirvTools validator(SPV_ENV_UNIVERSAL_1_6);
    // Keeps the first message alone, as later ones could otherwise overwrite the original cause.
    validator.SetMessageConsumer(
        [&invalid](spv_message_level_t, const char*, const spv_position_t&, const char* message) {
            if (invalid.empty() && message)
                invalid = message;
        });
    if (!validator.Validate(code.data(), code.size())) {
        log->info("Invalid SPIR-V: {}", invalid);
        return failed(SPVC_ERROR_INVALID_SPIRV);
    }

    spvc_context context = nullptr;
    if (spvc_result r = spvc_context_create(&context); r != SPVC_SUCCESS)
        return failed(r);
    // The parsed module, the compiler and the resource lists all belong to the context. This one
    // owner therefore frees them on every return path, and none of those handles may leave the
    // function.
    std::unique_ptr<spvc_context_s, void (*)(spvc_context)> owner(context, spvc_context_destroy);
    spvc_parsed_ir ir = nullptr;
    if (spvc_result r = spvc_context_parse_spirv(context, code.data(), code.size(), &ir); r != SPVC_SUCCESS)
        return failed(r);
    spvc_compiler compiler = nullptr;
    // No backend is chosen because the module is only inspected, not translated. The compiler
    // takes over the parsed module, so `ir` must not be used afterwards.
    if (spvc_result r = spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir,
                                                     SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler);
        r != SPVC_SUCCESS)
        return failed(r);

    ShaderModuleInfo info;
    info.stage = stageOf(spvc_compiler_get_execution_model(compiler));
    spvc_resources resources = nullptr;
    // A failure here does not reject the module. Each part below then logs its critical line and
    // the caller still gets the stage.
    const bool haveResources = spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS;

    Introspector introspector(compiler);
    // Must come before descriptorSets and pushConstantRanges, both of which ask the parser for
    // member offsets and struct sizes.
    if (haveResources && !introspector.blocksLaidOut(resources)) {
        log->info("Invalid SPIR-V: a block member has no offset");
        return failed(SPVC_ERROR_INVALID_SPIRV);
    }
    auto sets = haveResources ? introspector.descriptorSets(resources, info.stage) : std::nullopt;
    if (sets)
        info.descriptorSets = std::move(*sets);
    else
        log->critical("Failed to enumerate shader stage descriptor sets");
    auto ranges = haveResources ? introspector.pushConstantRanges(resources, info.stage) : std::nullopt;
    if (ranges)
        info.pushConstantRanges = std::move(*ranges);
    else
        log->critical("Failed to enumerate push constant ranges");
    // Without the flag the list stays empty and nothing is logged, so an empty list alone does not
    // show that the shader has no inputs.
    if (withInputVariables) {
        auto inputs = haveResources ? introspector.inputVariables(resources) : std::nullopt;
        if (inputs)
            info.inputVariables = std::move(*inputs);
        else
            log->critical("Failed to enumerate input variables");
    }
    return info;
}

} // namespace

// The comparison is case-sensitive and looks at the ending alone: "SceneLights" is Lights, but
// "CameraData" and "SceneLight" are Plain. No name can match two endings, so the order of the
// tests does not matter.
UniformBlockKind uniformBlockKind(std::string_view typeName) {
    if (typeName.ends_with("Entity"))
        return UniformBlockKind::Entity;
    if (typeName.ends_with("Camera"))
        return UniformBlockKind::Camera;
    if (typeName.ends_with("Material"))
        return UniformBlockKind::Material;
    if (typeName.ends_with("Lights"))
        return UniformBlockKind::Lights;
    return UniformBlockKind::Plain;
}

std::optional<ShaderModuleInfo> introspectShaderModule(std::span<const uint32_t> code,
                                                       bool withInputVariables) {
    // Also covers exceptions from this side of the C interface, such as std::bad_alloc while the
    // result vectors grow.
    try {
        return introspect(code, withInputVariables);
    } catch (const std::exception& e) {
        // The parser's C interface catches its own errors; this is the last guard.
        logger()->warn("Shader Module Introspection Failed: {}", e.what());
        return std::nullopt;
    }
}

} // namespace Aurel
