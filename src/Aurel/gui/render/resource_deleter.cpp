/*
 * Collects GPU objects into one batch per frame and destroys a batch once both frame slots have
 * been released after it was opened. Scheduling fills the newest batch, while releasing a slot
 * clears that slot's bit in each batch and advances the frame counter. Emptied batches move to a
 * spare list for reuse. Nothing here locks, so calls on one deleter must not overlap.
 */
#include "Aurel/gui/render/resource_deleter.h"

#include "TarnFoundation/logging.h"

#include <spdlog/spdlog.h>

namespace Aurel::Render {

namespace {
constexpr uint8_t kAllSlots = (1u << ResourceDeleter::kFrameSlots) - 1;
}

ResourceDeleter::ResourceDeleter()
    : m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

ResourceDeleter::~ResourceDeleter() {
    for (Batch& batch : m_batches)
        destroyResources(batch);
}

void ResourceDeleter::schedule(Resource&& resource) {
    // The batch opened in this frame is the current one; any earlier batch has
    // already had a slot released and must not take on newer resources.
    if (m_batches.empty() || m_batches.back().frame != m_frame) {
        if (m_spare.empty()) {
            m_batches.emplace_back();
        } else {
            // A spare batch arrives with an empty resource list but old mask and frame values, so
            // both are set again below.
            m_batches.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        }
        m_batches.back().slotMask = kAllSlots;
        m_batches.back().frame = m_frame;
    }
    m_batches.back().resources.push_back(std::move(resource));
}

void ResourceDeleter::releaseFrameSlot(uint32_t slot) {
    // For slot 1 the bit is 2: a fresh mask of 3 becomes 1, and the batch stays until slot 0 is
    // released too.
    const uint8_t bit = uint8_t(1u << (slot % kFrameSlots));
    size_t kept = 0;
    for (size_t i = 0; i < m_batches.size(); ++i) {
        Batch& batch = m_batches[i];
        batch.slotMask &= uint8_t(~bit);
        if (batch.slotMask == 0) {
            destroyResources(batch);
            m_spare.push_back(std::move(batch));
        } else {
            // Survivors slide down in order, keeping the newest last for schedule(); the test
            // avoids moving a batch onto itself, which could lose its resources.
            if (kept != i)
                m_batches[kept] = std::move(batch);
            ++kept;
        }
    }
    m_batches.resize(kept);
    ++m_frame;
}

void ResourceDeleter::destroyEverything() {
    // Silences the warning in destroyResources() for batches whose mask is still non-zero.
    m_destroyEverythingNow = true;
    for (Batch& batch : m_batches) {
        destroyResources(batch);
        m_spare.push_back(std::move(batch));
    }
    m_batches.clear();
    m_destroyEverythingNow = false;
}

size_t ResourceDeleter::pendingCount() const noexcept {
    size_t count = 0;
    for (const Batch& batch : m_batches)
        count += batch.resources.size();
    return count;
}

void ResourceDeleter::destroyResources(Batch& batch) {
    if (!m_destroyEverythingNow && batch.slotMask != 0)
        m_logger->warn("Deleting resources scheduled in frame {} which are still potentially referenced",
                       batch.frame);
    // In the order they were scheduled: a view goes before its texture when
    // it was given up first.
    for (Resource& resource : batch.resources)
        std::visit([](auto& object) { [[maybe_unused]] auto gone = std::move(object); }, resource);
    // Clearing keeps the vector's capacity, which a reused batch relies on to avoid allocating.
    batch.resources.clear();
}

} // namespace Aurel::Render
