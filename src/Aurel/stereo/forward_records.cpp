/*
 * Keeps the records densely packed, with a position table that leads from an id's index to its
 * record and a pipeline table whose rows follow the records' order. Adding, removing and clearing
 * change all three together, and the lookups depend on that. Adding may reallocate and removing
 * moves the last record, so pointers, references and positions of records hold only until the next
 * such call.
 */
#include "Aurel/stereo/forward_records.h"

#include "Aurel/render/renderer.h"

#include <algorithm>

namespace Aurel::Render {

static_assert(ForwardRecords::kFrameSlots == Renderer::kFrameSlots);

ForwardRecords::Record* ForwardRecords::find(ObjectId meshRenderer) noexcept {
    if (!meshRenderer.isValid() || meshRenderer.index >= m_positions.size())
        return nullptr;
    const uint32_t position = m_positions[meshRenderer.index];
    // The table is addressed by the index alone, so the whole id is compared: another id with the
    // same index must not get this record.
    if (position == ObjectId::kNone || m_records[position].meshRenderer != meshRenderer)
        return nullptr;
    return &m_records[position];
}

ForwardRecords::Record* ForwardRecords::add(ObjectId meshRenderer) {
    if (!meshRenderer.isValid() || find(meshRenderer))
        return nullptr;
    if (m_positions.size() <= meshRenderer.index)
        m_positions.resize(meshRenderer.index + 1, ObjectId::kNone);
    m_positions[meshRenderer.index] = uint32_t(m_records.size());
    Record& record = m_records.emplace_back(Record{.meshRenderer = meshRenderer});
    m_pipelines.resize(m_records.size() * m_phaseCount);
    return &record;
}

std::optional<ForwardRecords::Record> ForwardRecords::remove(ObjectId meshRenderer) {
    Record* found = find(meshRenderer);
    if (!found)
        return std::nullopt;
    const uint32_t position = m_positions[meshRenderer.index];
    m_positions[meshRenderer.index] = ObjectId::kNone;
    Record removed = std::move(*found);
    const auto row = m_pipelines.begin() + std::ptrdiff_t(position) * m_phaseCount;
    // With records A, B, C and B removed, C moves to position 1, its table entry becomes 1 and its
    // pipeline row overwrites B's. Removing C itself moves nothing.
    if (position + 1 != m_records.size()) {
        m_records[position] = std::move(m_records.back());
        m_positions[m_records[position].meshRenderer.index] = position;
        std::copy(m_pipelines.end() - m_phaseCount, m_pipelines.end(), row);
    }
    m_records.pop_back();
    // The pipelines are shared through the cache with other records: they
    // are dropped here and go once no draw has used them for a while.
    m_pipelines.resize(m_records.size() * m_phaseCount);
    return removed;
}

void ForwardRecords::clear() noexcept {
    m_records.clear();
    m_pipelines.clear();
    m_positions.clear();
}

std::span<ForwardRecords::PhasePipeline> ForwardRecords::pipelinesOf(const Record& record) noexcept {
    // The position comes from the address, so the record must be an element of m_records, not a
    // copy or one that remove() returned.
    const std::size_t position = std::size_t(&record - m_records.data());
    return {m_pipelines.data() + position * m_phaseCount, m_phaseCount};
}

std::span<const ForwardRecords::PhasePipeline>
ForwardRecords::pipelinesOf(const Record& record) const noexcept {
    const std::size_t position = std::size_t(&record - m_records.data());
    return {m_pipelines.data() + position * m_phaseCount, m_phaseCount};
}

void ForwardRecords::resetPipelines(uint32_t phaseCount) {
    m_phaseCount = phaseCount;
    m_pipelines.assign(m_records.size() * m_phaseCount, PhasePipeline{});
}

} // namespace Aurel::Render
