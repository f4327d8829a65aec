#pragma once

#include "Aurel/render/draw_order.h"
#include "Aurel/render/render_phase.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

namespace Aurel::Render {

// The draw list of each render phase, kept from one frame to the next: built
// and sorted again only when what is drawn, or with what, or the phases
// changed, and for back-to-front phases also when the camera or an entity
// moved; otherwise the frame draws the list it had.
class DrawLists {
public:
    // Something drawn changed: every list is built again.
    void markStale() noexcept { m_stale = true; }
    // The list of `phase`. When needsBuild() says so, the caller fills it
    // anew and calls sort().
    std::vector<DrawItem>& list(uint32_t phase) {
        if (m_lists.size() <= phase)
            m_lists.resize(phase + 1);
        return m_lists[phase];
    }
    bool needsBuild(RenderPhase::Type type, bool entitiesMoved, const glm::vec4& eye,
                    const glm::vec4& viewDirection) const noexcept {
        return m_stale || (type == RenderPhase::Type::Alpha &&
                           (entitiesMoved || eye != m_alphaEye || viewDirection != m_alphaDirection));
    }
    // Puts the list of `phase`, just filled, in the phase's order, seen from `eye`.
    void sort(uint32_t phase, RenderPhase::Type type, const glm::vec4& eye, const glm::vec4& viewDirection) {
        if (type == RenderPhase::Type::Alpha) {
            m_alphaEye = eye;
            m_alphaDirection = viewDirection;
        }
        sortForPhase(type, list(phase));
        ++m_built;
    }
    // Around the phases of one frame.
    void beginFrame() noexcept { m_built = 0; }
    void endFrame() noexcept { m_stale = false; }
    void clear() {
        m_lists.clear();
        m_stale = true;
    }

    // The lists the last frame built and sorted.
    uint32_t built() const noexcept { return m_built; }

private:
    std::vector<std::vector<DrawItem>> m_lists;
    bool m_stale = true;
    uint32_t m_built = 0;
    // Where the camera was when the alpha lists were last sorted.
    glm::vec4 m_alphaEye{0.0f};
    glm::vec4 m_alphaDirection{0.0f};
};

} // namespace Aurel::Render
