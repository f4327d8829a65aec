#pragma once

#include "Aurel/render/entity_uniform_blocks.h"
#include "Aurel/render/object_ids.h"
#include "Aurel/render/pipelines/pipeline.h"
#include "Aurel/render/pipelines/pipeline_key.h"
#include "Aurel/render/render_phase.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/spatial/bounding_sphere.h"
#include "TarnGpu/bind_group.h"
#include "TarnGpu/buffer.h"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <optional>
#include <span>
#include <vector>

namespace Aurel::Render {

// What the stereo forward algorithm keeps per mesh renderer, found in
// constant time by the mesh renderer's id, with the pipelines of each record
// by phase in a table beside the records: adding a record allocates nothing
// of its own once the arrays have grown, and the records stay small for the
// walks over all of them.
class ForwardRecords {
public:
    // As many as the renderer has.
    static constexpr uint32_t kFrameSlots = 2;
    using EntityBlocks = EntityUniformBlocks<TarnGpu::Buffer>;

    struct PhasePipeline {
        PipelineKey key;
        const Pipeline* pipeline = nullptr;
    };

    // It names the mesh renderer and what it draws with by the ids the
    // hand-over of the scene's changes issued, never by address: a kept id of
    // something removed finds nothing.
    struct Record {
        ObjectId meshRenderer;
        ObjectId mesh;
        ObjectId material;
        // The mesh renderer's draw commands as the last hand-over found them.
        std::vector<MeshRenderer::DrawCommand> drawCommands;
        bool dirty = true;
        BoundingSphere localSphere;
        glm::mat4 worldMatrix{1.0f};
        EntityBlocks::Slot slot;
        PhaseMembership membership;
        // The layout the entity bind groups were made for.
        TarnGpu::Handle<TarnGpu::PipelineLayout_t> entityLayout;
        uint32_t entitySet = 0;
        std::array<TarnGpu::BindGroup, kFrameSlots> entityBindGroups;
    };

    // The record of `meshRenderer`; null when it has none.
    Record* find(ObjectId meshRenderer) noexcept;
    // A new record for `meshRenderer`, with empty pipelines; null when it has
    // one already or the id is invalid.
    Record* add(ObjectId meshRenderer);
    // Takes the record of `meshRenderer` out; the last record fills its place.
    std::optional<Record> remove(ObjectId meshRenderer);
    void clear() noexcept;

    // The record's pipelines, by phase.
    std::span<PhasePipeline> pipelinesOf(const Record& record) noexcept;
    std::span<const PhasePipeline> pipelinesOf(const Record& record) const noexcept;
    // Gives every record `phaseCount` empty pipelines.
    void resetPipelines(uint32_t phaseCount);
    uint32_t phaseCount() const noexcept { return m_phaseCount; }

    std::size_t size() const noexcept { return m_records.size(); }
    bool empty() const noexcept { return m_records.empty(); }
    Record& operator[](std::size_t position) noexcept { return m_records[position]; }
    const Record& operator[](std::size_t position) const noexcept { return m_records[position]; }
    auto begin() noexcept { return m_records.begin(); }
    auto end() noexcept { return m_records.end(); }
    auto begin() const noexcept { return m_records.begin(); }
    auto end() const noexcept { return m_records.end(); }

private:
    std::vector<Record> m_records;
    // The position of each mesh renderer's record, by the index of its id.
    std::vector<uint32_t> m_positions;
    // One row of m_phaseCount per record, in the records' order.
    std::vector<PhasePipeline> m_pipelines;
    uint32_t m_phaseCount = 1;
};

} // namespace Aurel::Render
