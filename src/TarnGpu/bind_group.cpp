/*
 * Forwards an entry update to the backend bind group, and does nothing without a resource manager
 * or a resolved group.
 */
#include "TarnGpu/bind_group.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void BindGroup::update(const BindGroupEntry& entry) {
    if (ApiBindGroup* group = resourceManager() ? resourceManager()->getBindGroup(m_handle) : nullptr)
        group->update(entry);
}

} // namespace TarnGpu
