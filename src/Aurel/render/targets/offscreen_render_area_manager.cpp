/*
 * Owns the offscreen targets and tells listeners when one appears, is rebuilt or goes away.
 * Targets sit behind unique pointers in a list that is searched linearly by index, so a returned
 * pointer stays valid while the list grows, until that target is removed.
 */
#include "Aurel/render/targets/offscreen_render_area_manager.h"

#include "Aurel/render/targets/offscreen_render_target.h"
#include "TarnFoundation/logging.h"
#include "TarnGpu/device.h"

#include <spdlog/spdlog.h>

namespace Aurel {

OffscreenRenderAreaManager::OffscreenRenderAreaManager(TarnGpu::Device& device,
                                                       Render::ResourceDeleter& deleter)
    : m_device(&device)
    , m_deleter(&deleter)
    , m_logger(TarnFoundation::createLogger("offscreen renderarea manager", spdlog::level::debug)) {}

OffscreenRenderAreaManager::~OffscreenRenderAreaManager() {
    // Removing one at a time, instead of clearing the list, makes each target announce its end
    // while it still exists.
    while (!m_targets.empty())
        removeTarget(m_targets.back()->index());
}

OffscreenRenderTarget* OffscreenRenderAreaManager::createTarget(uint32_t index, uint32_t width,
                                                                uint32_t height, float scaleFactor,
                                                                uint32_t layers) {
    auto target = std::make_unique<OffscreenRenderTarget>(*m_device);
    target->create(width, height, scaleFactor, layers);
    // The index is set before the signal, so listeners already see it. A target whose image could
    // not be made is stored and announced as well.
    target->setIndex(index);
    m_targets.push_back(std::move(target));
    targetChanged.emit(m_targets.back().get());
    return m_targets.back().get();
}

void OffscreenRenderAreaManager::removeTarget(uint32_t index) {
    for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
        if ((*it)->index() == index) {
            targetAboutToChange.emit(it->get());
            (*it)->release();
            m_targets.erase(it);
            // Erasing invalidates the iterator, so the loop must end here.
            return;
        }
    }
}

bool OffscreenRenderAreaManager::recreateTarget(OffscreenRenderTarget& target, uint32_t width,
                                                uint32_t height, float scaleFactor, uint32_t layers) {
    return recreateRenderTarget(*m_device, target, width, height, scaleFactor, layers, targetAboutToChange,
                                targetChanged);
}

OffscreenRenderTarget* OffscreenRenderAreaManager::find(uint32_t index) const {
    for (const auto& target : m_targets)
        if (target->index() == index)
            return target.get();
    return nullptr;
}

} // namespace Aurel
