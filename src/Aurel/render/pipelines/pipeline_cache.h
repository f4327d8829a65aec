#pragma once

#include "Aurel/render/pipelines/pipeline_key.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace Aurel::Render {

// The pipelines a render algorithm has built, by key. A pipeline stays while
// draws keep asking for it; the eleventh afterRender() after its last use
// hands it back for destruction. Frames in
// flight may still use a pipeline for a while after its last use; the caller
// destroys what it is given through its deferred deletion.
template <typename Pipeline>
class PipelineCache {
public:
    // What a use resets the countdown to.
    static constexpr uint32_t kTimeToLive = 10;

    struct Entry {
        Pipeline pipeline;
        uint32_t timeToLive = kTimeToLive;
    };

    PipelineCache()
        : m_entries(8) {
        m_entries.max_load_factor(1.0f);
    }

    // The pipeline of `key`, kept alive for another kTimeToLive frames; built
    // with `create()` when the cache has none. The entry stays where it is
    // until it is evicted or the cache is cleared.
    template <typename Create>
    Entry& getOrCreate(const PipelineKey& key, Create&& create) {
        if (auto found = m_entries.find(key); found != m_entries.end()) {
            ++m_hits;
            found->second.timeToLive = kTimeToLive;
            return found->second;
        }
        ++m_misses;
        return m_entries.try_emplace(key, Entry{create(), kTimeToLive}).first->second;
    }

    // Keeps the pipeline of `key` for another kTimeToLive frames without
    // building anything: for draws whose pipeline did not change. False when
    // the cache has no such pipeline.
    bool keepAlive(const PipelineKey& key) noexcept {
        const auto found = m_entries.find(key);
        if (found == m_entries.end())
            return false;
        found->second.timeToLive = kTimeToLive;
        return true;
    }

    // The end of a frame: pipelines whose countdown ran out go to `release`,
    // the others count one frame down.
    template <typename Release>
    void afterRender(Release&& release) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.timeToLive == 0) {
                release(std::move(it->second.pipeline));
                it = m_entries.erase(it);
            } else {
                --it->second.timeToLive;
                ++it;
            }
        }
    }

    // Hands every pipeline to `release`.
    template <typename Release>
    void clear(Release&& release) {
        for (auto& [key, entry] : m_entries)
            release(std::move(entry.pipeline));
        m_entries.clear();
    }

    bool contains(const PipelineKey& key) const { return m_entries.contains(key); }
    const Entry* find(const PipelineKey& key) const {
        const auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : &found->second;
    }
    std::size_t size() const noexcept { return m_entries.size(); }

    // getOrCreate() calls that found a pipeline, and those that built one.
    uint64_t hits() const noexcept { return m_hits; }
    uint64_t misses() const noexcept { return m_misses; }

private:
    std::unordered_map<PipelineKey, Entry> m_entries;
    uint64_t m_hits = 0;
    uint64_t m_misses = 0;
};

} // namespace Aurel::Render
