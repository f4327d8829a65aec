#include "gpu_test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace gpu_test {

namespace {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is a view that need not end in a null and is valid only during this call, so
        // it is copied by pointer and size.
        LogCapture::instance().record(msg.level, std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
};

// Catches validation lines that arrive outside a fixture with its own check.
class ValidationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { expectNoValidationMessages(); }
};

// Installed before main() so that no test can make the layer create its own
// console logger first.
const bool kInstalled = [] {
    LogCapture::install();
    ::testing::AddGlobalTestEnvironment(new ValidationEnvironment);
    return true;
}();

} // namespace

LogCapture& LogCapture::instance() {
    // Created on first use, so it is ready even when a sink needs it during static initialisation.
    static LogCapture capture;
    return capture;
}

void LogCapture::install() {
    // Registering a name twice makes spdlog throw, so a repeated call returns here.
    if (spdlog::get("TarnGpu"))
        return;
    auto logger = std::make_shared<spdlog::logger>(
        "TarnGpu", spdlog::sinks_init_list{std::make_shared<CaptureSink>(),
                                           std::make_shared<spdlog::sinks::stdout_sink_mt>()});
    // Lets every level through to the capture; by default a logger drops debug and trace.
    logger->set_level(spdlog::level::trace);
    spdlog::register_logger(logger);
}

void LogCapture::record(spdlog::level::level_enum level, std::string text) {
    std::lock_guard lock(m_mutex);
    // Validation messages go into both lists, so the take() in SetUp cannot discard one before it
    // is reported. The text is copied here because the next push moves it away.
    if (level >= spdlog::level::warn && text.find("validation layer") != std::string::npos)
        m_validation.push_back({level, text});
    m_lines.push_back({level, std::move(text)});
}

std::vector<LogLine> LogCapture::take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_lines, {});
}

std::vector<LogLine> LogCapture::snapshot() {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<LogLine> LogCapture::takeValidation() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_validation, {});
}

// Matches the level exactly, so errors are not counted when warnings are asked for. The lines stay
// in the list.
size_t LogCapture::count(spdlog::level::level_enum level, const std::string& needle) {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& line : m_lines)
        if (line.level == level && line.text.find(needle) != std::string::npos)
            ++n;
    return n;
}

void expectNoValidationMessages() {
    // Takes the messages out, so that each is reported once and not again by the next test.
    for (const auto& line : LogCapture::instance().takeValidation())
        ADD_FAILURE() << line.text;
}

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    // The casts print numbers, where 8-bit channels would come out as characters.
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

std::vector<Rgba> readPixels(TarnGpu::Buffer& buffer, size_t count) {
    std::vector<Rgba> result(count);
    const void* mapped = buffer.map();
    // Makes GPU writes visible to the CPU when the memory is not coherent, so it must come between
    // map and the copy.
    buffer.invalidate();
    std::memcpy(result.data(), mapped, result.size() * sizeof(Rgba));
    buffer.unmap();
    return result;
}

std::vector<uint32_t> loadSpirv(const std::string& name) {
    std::ifstream file(std::string(TARNGPU_TEST_SHADER_DIR) + "/" + name + ".spv",
                       std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    // The file was opened at its end, so tellg gives its size in bytes: 1024 bytes make 256 words.
    // A missing file has already returned an empty vector.
    std::vector<uint32_t> words(size_t(file.tellg()) / sizeof(uint32_t));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(words.data()), std::streamsize(words.size() * sizeof(uint32_t)));
    return words;
}

TarnGpu::InstanceOptions testInstanceOptions() {
    return {
        .applicationName = "TarnGpu tests", .applicationVersion = 1, .extensions = {"VK_EXT_debug_utils"}};
}

void GpuTest::SetUp() {
    LogCapture::instance().take();
    api = std::make_unique<TarnGpu::VulkanGraphicsApi>();
    instance = api->createInstance(testInstanceOptions());
    // A failure here skips the test body but not TearDown, which therefore checks the device
    // before using it.
    ASSERT_TRUE(instance.isValid());
    const auto adapters = instance.adapters();
    ASSERT_FALSE(adapters.empty());
    adapter = adapters.front();
    TarnGpu::DeviceOptions options;
    options.requestedFeatures = adapter.features();
    device = instance.createDevice(adapter, options);
    ASSERT_TRUE(device.isValid());
    ASSERT_FALSE(device.queues().empty());
    queue = device.queues().front();
}

TarnGpu::Texture GpuTest::createSampledTexture(uint32_t width, uint32_t height, const void* texels) {
    return createSampledTexture(TarnGpu::Format::R8G8B8A8_UNORM, 4, width, height, 1, texels);
}

TarnGpu::Texture GpuTest::createSampledTexture(TarnGpu::Format format, uint32_t bytesPerTexel, uint32_t width,
                                               uint32_t height, uint32_t mipLevels, const void* texels) {
    using namespace TarnGpu;
    Texture texture = device.createTexture(
        {.format = format,
         .extent = {width, height, 1},
         .mipLevels = mipLevels,
         .usage = TextureUsageFlagBits::SampledBit | TextureUsageFlagBits::TransferDstBit});
    std::vector<BufferTextureCopyRegion> regions;
    uint64_t size = 0;
    for (uint32_t level = 0; level < mipLevels; ++level) {
        const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        regions.push_back(
            {.bufferOffset = size,
             .textureSubResource = {.aspectMask = TextureAspectFlagBits::ColorBit, .mipLevel = level},
             .textureExtent = {w, h, 1}});
        size += uint64_t(w) * h * bytesPerTexel;
    }
    Buffer upload = device.createBuffer(
        {.size = size, .usage = BufferUsageFlagBits::TransferSrcBit, .memoryUsage = MemoryUsage::CpuToGpu},
        texels);
    submitAndWait([&](CommandRecorder& recorder) {
        recorder.textureMemoryBarrier({.dstStages = PipelineStageFlagBit::TransferBit,
                                       .dstMask = AccessFlagBit::TransferWriteBit,
                                       .oldLayout = TextureLayout::Undefined,
                                       .newLayout = TextureLayout::TransferDstOptimal,
                                       .texture = texture,
                                       .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
        recorder.copyBufferToTexture({.srcBuffer = upload, .dstTexture = texture, .regions = regions});
        recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                       .srcMask = AccessFlagBit::TransferWriteBit,
                                       .dstStages = PipelineStageFlagBit::FragmentShaderBit,
                                       .dstMask = AccessFlagBit::ShaderReadBit,
                                       .oldLayout = TextureLayout::TransferDstOptimal,
                                       .newLayout = TextureLayout::ShaderReadOnlyOptimal,
                                       .texture = texture,
                                       .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
    });
    return texture;
}

void GpuTest::TearDown() {
    if (device.isValid()) {
        device.waitUntilIdle();
        // Everything the test made is gone by now; anything left is a leak.
        if (const TarnGpu::VulkanDevice* backend = vulkanDevice()) {
            EXPECT_EQ(backend->allocator->allocationCount(), 0u) << "device memory leaked";
            // This allocator is optional and may be null.
            if (backend->externalAllocator) {
                EXPECT_EQ(backend->externalAllocator->allocationCount(), 0u) << "exportable memory leaked";
            }
        }
    }
    // Released in reverse order of creation, since the device came from the instance and the
    // instance from the API.
    device = {};
    instance = {};
    api.reset();
    // Comes after the release, so that messages raised while destroying the device or instance
    // count against this test.
    expectNoValidationMessages();
    LogCapture::instance().take();
}

} // namespace gpu_test
