/*
 * Picks a depth format by trying the preference list in order and stopping at the first one
 * accepted; the adapter overload merely supplies the adapter's support query as the test.
 */
#include "Aurel/render/targets/depth_format.h"

#include "TarnGpu/adapter.h"

namespace Aurel::Render {

TarnGpu::Format chooseDepthFormat(FunctionRef<bool(TarnGpu::Format)> supported) {
    for (TarnGpu::Format format : kDepthFormatPreference)
        if (supported(format))
            return format;
    return TarnGpu::Format::UNDEFINED;
}

TarnGpu::Format chooseDepthFormat(const TarnGpu::Adapter& adapter) {
    return chooseDepthFormat(
        [&adapter](TarnGpu::Format format) { return adapter.supportsDepthStencilAttachment(format); });
}

} // namespace Aurel::Render
