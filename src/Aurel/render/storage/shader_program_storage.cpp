/*
 * Turns shader programs into shader modules, bind group layouts and push constant ranges. add()
 * and update() lead to build(), which appends to the stages, so a resource built before must go
 * through release() first. An update refills the resource in place: pointers to it stay valid, and
 * a new identity tells one build from the next. When a program goes, the material storage is told
 * to forget its resource before that is destroyed.
 */
#include "Aurel/render/storage/shader_program_storage.h"

#include "Aurel/render/renderer.h"
#include "Aurel/formats/shader_introspection.h"
#include "Aurel/scene/shader_program.h"
#include "TarnFoundation/logging.h"

#include <atomic>
#include <fmt/format.h>

namespace Aurel::Render {

namespace {

constexpr uint32_t kSpirVMagic = 0x07230203;

constexpr std::array<std::pair<ShaderStage, TarnGpu::ShaderStageFlagBits>, kShaderStageCount> kStages{{
    {ShaderStage::Vertex, TarnGpu::ShaderStageFlagBits::VertexBit},
    {ShaderStage::TessellationControl, TarnGpu::ShaderStageFlagBits::TessellationControlBit},
    {ShaderStage::TessellationEvaluation, TarnGpu::ShaderStageFlagBits::TessellationEvaluationBit},
    {ShaderStage::Geometry, TarnGpu::ShaderStageFlagBits::GeometryBit},
    {ShaderStage::Fragment, TarnGpu::ShaderStageFlagBits::FragmentBit},
    {ShaderStage::Compute, TarnGpu::ShaderStageFlagBits::ComputeBit},
}};

// Counts up from 1; being atomic, it gives different numbers to callers on different threads.
uint64_t nextIdentity() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// Only code the introspection can read reaches the driver: a module made from
// anything else is undefined behaviour in Vulkan, not an error.
bool isReadableSpirV(const std::vector<uint32_t>& code) {
    // A SPIR-V header is five words long. The size test also keeps front() off an empty vector.
    if (code.size() < 5 || code.front() != kSpirVMagic)
        return false;
    return introspectShaderModule(code, false).has_value();
}

} // namespace

// A program with a compute stage alone, or one whose vertex or fragment stage was left out by
// build(), is not drawable.
bool ShaderProgramResource::isDrawable() const {
    bool vertex = false;
    bool fragment = false;
    for (const Stage& stage : stages) {
        vertex = vertex || stage.stage == TarnGpu::ShaderStageFlagBits::VertexBit;
        fragment = fragment || stage.stage == TarnGpu::ShaderStageFlagBits::FragmentBit;
    }
    return vertex && fragment;
}

ShaderProgramStorage::ShaderProgramStorage(Renderer& renderer)
    : ResourceStorage(renderer)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

// With programs left, releaseAll() uses the renderer's resource deleter and material storage, so
// both must still be alive when this storage is destroyed.
ShaderProgramStorage::~ShaderProgramStorage() {
    releaseAll();
}

void ShaderProgramStorage::add(ShaderProgram* program) {
    auto& slot = m_resources[program];
    // A slot just made by operator[] is null. A filled one means the program is known, and
    // building over it without release() would double its stages.
    if (slot) {
        update(program);
        return;
    }
    slot = std::make_unique<ShaderProgramResource>();
    build(*program, *slot);
}

void ShaderProgramStorage::update(ShaderProgram* program) {
    ShaderProgramResource* resource = find(program);
    if (!resource) {
        warnMissing(m_logger, "ShaderProgram", program->objectName());
        return;
    }
    release(*resource);
    build(*program, *resource);
}

void ShaderProgramStorage::remove(const ShaderProgram* program) {
    const auto it = m_resources.find(program);
    if (it == m_resources.end()) {
        warnMissing(m_logger, "ShaderProgram", fmt::format("{}", fmt::ptr(program)));
        return;
    }
    release(*it->second);
    // Must come before erase(): it passes the resource's address, and a material still pointing
    // there afterwards would dangle.
    m_renderer->materials().forgetShaderProgram(it->second.get());
    m_resources.erase(it);
}

void ShaderProgramStorage::releaseAll() {
    for (auto& [program, resource] : m_resources) {
        release(*resource);
        m_renderer->materials().forgetShaderProgram(resource.get());
    }
    m_resources.clear();
}

void ShaderProgramStorage::build(const ShaderProgram& program, ShaderProgramResource& resource) {
    TarnGpu::Device& device = m_renderer->device();
    resource.identity = std::make_shared<const uint64_t>(nextIdentity());
    for (const auto& [slot, bit] : kStages) {
        const std::vector<uint32_t>& code = program.shaderCode(slot);
        if (code.empty())
            continue;
        if (!isReadableSpirV(code)) {
            m_logger->warn("Shader program {}: a stage is not readable SPIR-V and is left out",
                           program.objectName());
            continue;
        }
        TarnGpu::ShaderModule module = device.createShaderModule(code);
        // A stage whose module could not be made is skipped without stopping the build, so the
        // resource may end up with fewer stages than the program has.
        if (module.isValid())
            resource.stages.push_back({bit, std::move(module)});
    }

    // Layouts are indexed by set number, so sets 0 and 2 need three elements.
    uint32_t setCount = 0;
    for (const ShaderDescriptorSet& set : program.descriptorSetLayouts())
        setCount = std::max(setCount, set.set + 1);
    resource.bindGroupLayouts.resize(setCount);
    std::vector<bool> made(setCount, false);
    for (const ShaderDescriptorSet& set : program.descriptorSetLayouts()) {
        // Incompatible duplicates of a set were reported by the program; the
        // first one is used.
        if (made[set.set])
            continue;
        made[set.set] = true;
        TarnGpu::BindGroupLayoutOptions options{.label =
                                                    fmt::format("{} set {}", program.objectName(), set.set)};
        for (const ShaderResourceBinding& binding : set.bindings)
            options.bindings.push_back({.binding = binding.binding,
                                        .count = binding.count,
                                        .resourceType = binding.type,
                                        .shaderStages = binding.stages});
        resource.bindGroupLayouts[set.set] = device.createBindGroupLayout(options);
    }
    // Vulkan pipeline layouts take their set layouts by position, so a gap such as set 1 between 0
    // and 2 needs a layout of its own.
    for (uint32_t set = 0; set < setCount; ++set)
        if (!made[set])
            resource.bindGroupLayouts[set] = device.createBindGroupLayout({.label = "empty set"});
    resource.pushConstantRanges = program.pushConstantRanges();
}

// Hands modules and layouts to the renderer's deleter instead of destroying them here. The
// resource itself stays in the map, ready for build().
void ShaderProgramStorage::release(ShaderProgramResource& resource) {
    ResourceDeleter& deleter = m_renderer->resourceDeleter();
    for (auto& stage : resource.stages)
        deleter.deleteLater(std::move(stage.module));
    for (auto& layout : resource.bindGroupLayouts)
        deleter.deleteLater(std::move(layout));
    // What is left in the lists has been moved from; clearing it lets build() start from empty
    // ones.
    resource.stages.clear();
    resource.bindGroupLayouts.clear();
    resource.pushConstantRanges.clear();
    // A weak pointer to the identity expires here unless another owner still shares it.
    resource.identity.reset();
}

} // namespace Aurel::Render
