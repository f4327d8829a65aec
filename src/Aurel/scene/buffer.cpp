/*
 * Describes a buffer through properties and funnels their changes into the single changed signal.
 * The public constructors delegate to the protected one, which binds the derived properties and
 * then connects the handlers. Setting data may also raise size.
 */
#include "Aurel/scene/buffer.h"

#include "Aurel/scene/value_changes.h"
#include "TarnBindings/expression.h"
#include "TarnFoundation/logging.h"

#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

std::shared_ptr<spdlog::logger> logger() {
    return TarnFoundation::createLogger("Aurel");
}

} // namespace

bool Buffer::isHostVisible(TarnGpu::MemoryUsage memoryUsage, TarnGpu::BufferUsageFlags usage) {
    using TarnGpu::BufferUsageFlagBits;
    using TarnGpu::MemoryUsage;
    // Both conditions are needed: CpuToGpu memory with no transfer usage is not host visible.
    const bool cpuSide = memoryUsage == MemoryUsage::CpuOnly || memoryUsage == MemoryUsage::CpuToGpu ||
                         memoryUsage == MemoryUsage::GpuToCpu;
    const bool transfer =
        bool(usage & (BufferUsageFlagBits::TransferSrcBit | BufferUsageFlagBits::TransferDstBit));
    return cpuSide && transfer;
}

Buffer::Buffer()
    : Buffer(TarnBindings::Property<TarnGpu::MemoryUsage>(TarnGpu::MemoryUsage::Unknown),
             TarnBindings::Property<TarnGpu::BufferUsageFlags>(TarnGpu::BufferUsageFlags())) {}

Buffer::Buffer(std::vector<std::byte> initialData)
    : Buffer() {
    // The delegated constructor has already connected the handlers, so this also sets size to the
    // data's length.
    data.set(std::move(initialData));
}

Buffer::Buffer(TarnBindings::Property<TarnGpu::MemoryUsage> memoryUsage_,
               TarnBindings::Property<TarnGpu::BufferUsageFlags> usage_)
    : memoryUsage(std::move(memoryUsage_))
    , usage(std::move(usage_))
    , hostVisible(TarnBindings::makeBoundProperty(&Buffer::isHostVisible, memoryUsage, usage))
    , externalMemoryHandle(
          TarnBindings::makeBoundProperty([](const int& handle) { return handle; }, m_externalMemoryHandle)) {
    connectChangeNotifications();
}

Buffer::~Buffer() {
    // Runs before the members are destroyed, so listeners can still read the properties.
    destroyed.emit(this);
}

void Buffer::connectChangeNotifications() {
    const auto notify = [this](const auto&) { changed.emit(this); };
    connectValueChanges(notify, memoryUsage, usage, size, externalMemory);
    data.valueChanged.connect([this](const std::vector<std::byte>& bytes) {
        // With size 64, setting 100 bytes raises it to 100; with size 256 it stays. Growing first
        // means size covers the data when changed is emitted below.
        if (size.get() < bytes.size())
            size.set(bytes.size());
        changed.emit(this);
    });
    dataGenerator.valueChanged.connect([this](const Mapper& mapper) {
        // An empty mapper only clears the generator, so it never warns.
        if (mapper && !hostVisible.get())
            logger()->warn("Setting Mapper should only be done on a host visible buffer");
        changed.emit(this);
    });
}

} // namespace Aurel
