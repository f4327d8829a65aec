/*
 * Passes an entry update on to the backend's bind group, or does nothing when the lookup gives
 * null.
 */
#include "TarnGpu/bind_group.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

void BindGroup::update(const BindGroupEntry& entry) {
    if (ApiBindGroup* group = backend("BindGroup::update"))
        group->update(entry);
}

} // namespace TarnGpu
