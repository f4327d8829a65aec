#pragma once

// Shared pieces of the GPU layer tests: a capture of everything the "TarnGpu"
// logger says (the layer's own validation messenger logs through it, so a
// validation error shows up here and fails the test), and a fixture with an
// instance, the default adapter and a device on it.

#include "TarnGpu/buffer.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <spdlog/common.h>
#include <string>
#include <vector>

namespace gpu_test {

struct LogLine {
    spdlog::level::level_enum level;
    std::string text;
};

// Everything logged to "TarnGpu" since the last take().
class LogCapture {
public:
    static LogCapture& instance();
    // Registers the capturing "TarnGpu" logger; must run before the layer
    // first asks for its logger.
    static void install();

    void record(spdlog::level::level_enum level, std::string text);
    std::vector<LogLine> take();
    std::vector<LogLine> snapshot();
    // Lines containing `needle` at `level` seen since the last take().
    size_t count(spdlog::level::level_enum level, const std::string& needle);
    // Validation lines at warning level or above are also kept apart, so that
    // a test taking its log lines cannot drop them.
    std::vector<LogLine> takeValidation();

private:
    std::mutex m_mutex;
    std::vector<LogLine> m_lines;
    std::vector<LogLine> m_validation;
};

// Fails the current test for every validation line the layer's messenger logged
// at warning level or above.
void expectNoValidationMessages();

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TarnGpu::VulkanResourceManager* manager() const { return api->vulkanResourceManager(); }
    TarnGpu::VulkanDevice* vulkanDevice() const { return manager()->getDevice(device.handle()); }
    // Records with `record`, submits on the first queue and waits.
    template <typename Record>
    void submitAndWait(Record record);

    // A 2D RGBA8 texture of width x height texels (`texels`, row by row),
    // uploaded and left ready for sampling in fragment shaders.
    TarnGpu::Texture createSampledTexture(uint32_t width, uint32_t height, const void* texels);
    // The same for a 2D texture of `format` with `mipLevels` levels, their
    // texels (`bytesPerTexel` each) one level after the other, level k
    // measuring max(1, width >> k) x max(1, height >> k).
    TarnGpu::Texture createSampledTexture(TarnGpu::Format format, uint32_t bytesPerTexel, uint32_t width,
                                          uint32_t height, uint32_t mipLevels, const void* texels);

    std::unique_ptr<TarnGpu::VulkanGraphicsApi> api;
    TarnGpu::Instance instance;
    TarnGpu::Adapter adapter;
    TarnGpu::Device device;
    TarnGpu::Queue queue;
};

template <typename Record>
void GpuTest::submitAndWait(Record record) {
    auto recorder = device.createCommandRecorder();
    record(recorder);
    auto commands = recorder.finish();
    auto fence = device.createFence();
    queue.submit({.commandBuffers = {commands.handle()}, .signalFence = fence.handle()});
    fence.wait();
}

// One R8G8B8A8 pixel as read back from a render target.
struct Rgba {
    uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& c);

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The first `count` RGBA8 pixels of a host-visible buffer that a copy from a
// render target has filled.
std::vector<Rgba> readPixels(TarnGpu::Buffer& buffer, size_t count);

// Pixel (x, y) of `layer` in an image whose layers of width x height pixels lie
// one after another, as a copy of a layered target leaves them.
inline Rgba pixelAt(const std::vector<Rgba>& image, uint32_t width, uint32_t height, uint32_t layer,
                    uint32_t x, uint32_t y) {
    return image[size_t(layer) * width * height + size_t(y) * width + x];
}

// SPIR-V of a test shader compiled at build time ("multiview.vert", ...).
std::vector<uint32_t> loadSpirv(const std::string& name);

// Instance options every test uses: the debug-utils extension so that the
// layer's messenger (and object naming) is live.
TarnGpu::InstanceOptions testInstanceOptions();

} // namespace gpu_test
