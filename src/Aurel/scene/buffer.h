#pragma once

#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"
#include "TarnGpu/gpu_core.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Aurel {

// A block of bytes that the renderer turns into a GPU buffer. The scene side
// only describes it; the render side creates, fills and replaces the GPU
// buffer when `changed` reports a difference.
class Buffer : public TarnFoundation::Object {
public:
    // Writes the buffer's contents into mapped memory: the renderer calls it
    // once per frame with the address of the current frame slot's copy.
    // Two mappers compare equal only when one is a copy of the other (or both
    // are empty), so that setting a new callable always counts as a change.
    class Mapper {
    public:
        Mapper() = default;
        template <typename F>
        requires std::is_invocable_v<F&, void*> Mapper(F function)
            : m_function(std::make_shared<const std::function<void(void*)>>(std::move(function))) {}

        explicit operator bool() const noexcept { return m_function && *m_function; }
        void operator()(void* mapped) const {
            if (*this)
                (*m_function)(mapped);
        }

        friend bool operator==(const Mapper& a, const Mapper& b) noexcept {
            return a.m_function == b.m_function || (!a && !b);
        }

    private:
        std::shared_ptr<const std::function<void(void*)>> m_function;
    };

    static bool isHostVisible(TarnGpu::MemoryUsage memoryUsage, TarnGpu::BufferUsageFlags usage);

    Buffer();
    explicit Buffer(std::vector<std::byte> data);
    // Emits `destroyed` first.
    ~Buffer() override;

    // The render side records the external memory handle of an exportable
    // GPU buffer here; for everyone else `externalMemoryHandle` is read-only.
    void setExternalMemoryHandle(int handle) { m_externalMemoryHandle.set(handle); }

    TarnBindings::Signal<Buffer*> changed;
    TarnBindings::Signal<Buffer*> destroyed;

    TarnBindings::Property<TarnGpu::MemoryUsage> memoryUsage;
    TarnBindings::Property<TarnGpu::BufferUsageFlags> usage;
    // The renderer can write it from the CPU and keeps one copy per frame
    // slot: CPU-side memory usage and a transfer usage.
    TarnBindings::Property<bool> hostVisible;
    TarnBindings::Property<uint64_t> size;
    // Setting longer data raises `size` to its length; shorter data never
    // shrinks it.
    TarnBindings::Property<std::vector<std::byte>> data;
    TarnBindings::Property<Mapper> dataGenerator;
    TarnBindings::Property<bool> externalMemory{false};

private:
    // Declared before the public view of it, which is bound to it.
    TarnBindings::Property<int> m_externalMemoryHandle{0};

public:
    TarnBindings::Property<int> externalMemoryHandle;

protected:
    // For buffers whose memory usage and usage are fixed: the two properties
    // may come bound to sources that outlive this object.
    Buffer(TarnBindings::Property<TarnGpu::MemoryUsage> memoryUsage,
           TarnBindings::Property<TarnGpu::BufferUsageFlags> usage);

private:
    void connectChangeNotifications();
};

} // namespace Aurel
