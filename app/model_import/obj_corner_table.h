#pragma once

#include "model_import/obj_parser.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace all {

// The vertices of the primitives being built, one per distinct corner of a
// material's faces. Most positions meet one texture coordinate and normal,
// a few (seams, creases) several: a short chain per position finds them
// without hashing, and a position met with very many goes on in a map, so
// that no file makes the search long.
class ObjCornerTable {
public:
    explicit ObjCornerTable(std::size_t positions)
        : m_first(positions, kNone) {
        // Most files give each position about one vertex.
        m_links.reserve(positions);
    }

    // The vertex of `corner` in primitive `batch`, and whether it is new.
    std::pair<std::uint32_t, bool> find(std::uint32_t batch, const ObjCorner& corner,
                                        std::uint32_t nextVertex) {
        std::size_t length = 0;
        for (std::uint32_t link = m_first[corner.position]; link != kNone; link = m_links[link].next) {
            const Link& at = m_links[link];
            if (at.batch == batch && at.texCoord == corner.texCoord && at.normal == corner.normal)
                return {at.vertex, false};
            ++length;
        }
        if (length < kMaxChain) {
            m_links.push_back({batch, nextVertex, corner.texCoord, corner.normal, m_first[corner.position]});
            m_first[corner.position] = std::uint32_t(m_links.size() - 1);
            return {nextVertex, true};
        }
        auto [it, added] = m_overflow.try_emplace(Key{batch, corner}, nextVertex);
        return {it->second, added};
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::size_t kMaxChain = 16;
    struct Link {
        std::uint32_t batch;
        std::uint32_t vertex;
        std::uint32_t texCoord;
        std::uint32_t normal;
        std::uint32_t next;
    };
    struct Key {
        std::uint32_t batch;
        ObjCorner corner;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::uint64_t h = (std::uint64_t(key.batch) << 32 | key.corner.position) * 0x9E3779B97F4A7C15ull;
            h ^= (std::uint64_t(key.corner.texCoord) << 32 | key.corner.normal) + (h << 6) + (h >> 2);
            return std::size_t(h * 0xBF58476D1CE4E5B9ull);
        }
    };
    std::vector<std::uint32_t> m_first;
    std::vector<Link> m_links;
    std::unordered_map<Key, std::uint32_t, KeyHash> m_overflow;
};

} // namespace all
