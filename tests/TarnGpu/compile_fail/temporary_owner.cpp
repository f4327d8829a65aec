// Built three times by tests/TarnGpu/CMakeLists.txt: as written it must
// compile; with TARNGPU_TEMPORARY_OWNER set to 1 (the conversion) or 2
// (handle()) it must not, because the temporary command buffer would free
// itself at the end of the statement while still pending.
#include "TarnGpu/command_recorder.h"
#include "TarnGpu/queue.h"

void submitFinished(TarnGpu::Queue& queue, TarnGpu::CommandRecorder& recorder) {
#if TARNGPU_TEMPORARY_OWNER == 1
    queue.submit({.commandBuffers = {recorder.finish()}});
#elif TARNGPU_TEMPORARY_OWNER == 2
    queue.submit({.commandBuffers = {recorder.finish().handle()}});
#else
    TarnGpu::CommandBuffer commands = recorder.finish();
    queue.submit({.commandBuffers = {commands}});
    queue.submit({.commandBuffers = {commands.handle()}});
#endif
}
