// Built twice by tests/TarnGpu/CMakeLists.txt: as written it must compile;
// with TARNGPU_TEMPORARY_OWNER it must not, because the temporary command
// buffer would free itself at the end of the statement while still pending.
#include "TarnGpu/command_recorder.h"
#include "TarnGpu/queue.h"

void submitFinished(TarnGpu::Queue& queue, TarnGpu::CommandRecorder& recorder) {
#ifdef TARNGPU_TEMPORARY_OWNER
    queue.submit({.commandBuffers = {recorder.finish()}});
#else
    TarnGpu::CommandBuffer commands = recorder.finish();
    queue.submit({.commandBuffers = {commands}});
#endif
}
