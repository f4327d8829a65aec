/*
 * Stands in for the navigation driver inside the test process: it records what the application
 * sends and calls back into it on a test's command. NlCreate keeps the application's accessor
 * table, through which the read and write hooks reach its properties until NlClose. NlWriteValue
 * notes the application's own writes in `state`, which tests inspect. Writes queued from other
 * threads wait until the application calls NlDispatch. Everything lives in globals for one
 * connection at a time, and only the queue and its eventfd are guarded by a mutex, so the rest
 * belongs on the application's thread.
 */
#include "fake_navlib.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

// C linkage keeps the names unmangled and default visibility exports them, so that a lookup by
// plain name finds them even in a build that hides symbols.
#define FAKE_NAVLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeNavlibState state;
// Borrowed, not copied: the application's table must stay alive until NlClose.
const NlAccessor* accessors = nullptr;
size_t accessorCount = 0;
// Used up by the next NlCreate, whereas the write failures below stay until they are changed or
// reset.
NlResult nextCreateFailure = NL_OK;
NlResult writeFailure = NL_OK;
std::string refusedProperty;
NlResult propertyFailure = NL_OK;
constexpr NlHandle kHandle = 0x7d1;

// Writes queued from any thread, carried out in NlDispatch; the eventfd is
// readable while any are waiting.
struct QueuedWrite {
    std::string property;
    // A shallow copy. Pointers inside it still lead to the caller's memory, which is why strings
    // also go into `text`.
    NlValue value;
    std::string text;
};
std::mutex queueMutex;
std::deque<QueuedWrite> queued;
// Stays -1 until NlGetDescriptor is first called.
int wakeup = -1;

// Copies the whole tree, children included, because the application may free its nodes once the
// write returns. Null texts become empty strings.
FakeNavlibState::Node copyNode(const NlCommandNode& node) {
    FakeNavlibState::Node copy{node.type,
                               node.id ? node.id : "",
                               node.label ? node.label : "",
                               node.description ? node.description : "",
                               {}};
    for (size_t i = 0; i < node.childCount; ++i)
        copy.children.push_back(copyNode(node.children[i]));
    return copy;
}

const NlAccessor* find(const char* property) {
    for (size_t i = 0; i < accessorCount; ++i)
        if (std::strcmp(accessors[i].property, property) == 0)
            return &accessors[i];
    return nullptr;
}

// Runs the application's getter on the calling thread. A closed connection, an unknown property
// and an accessor without a getter all give the same result.
NlResult driverRead(const char* property, NlValue* value) {
    const NlAccessor* accessor = state.open ? find(property) : nullptr;
    if (!accessor || !accessor->get)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    return accessor->get(accessor->param, property, value);
}

NlResult driverWrite(const char* property, const NlValue* value) {
    const NlAccessor* accessor = state.open ? find(property) : nullptr;
    if (!accessor || !accessor->set)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    return accessor->set(accessor->param, property, value);
}

// The entries are matched to FakeNavlibHooks by position. failNextCreate and failWrites have the
// same type, so the compiler wouldn't notice if they were swapped.
const FakeNavlibHooks hooks{
    [] { return static_cast<const FakeNavlibState*>(&state); },
    [] {
        // A reset clears the records and planned failures but leaves the connection as it is. If
        // `open` were lost, the application's later calls, NlClose among them, would be refused.
        const bool open = state.open;
        state = FakeNavlibState{};
        state.open = open;
        nextCreateFailure = NL_OK;
        writeFailure = NL_OK;
        refusedProperty.clear();
        propertyFailure = NL_OK;
    },
    driverRead,
    driverWrite,
    [](NlResult result) { nextCreateFailure = result; },
    [](NlResult result) { writeFailure = result; },
    [](const char* property, NlResult result) {
        refusedProperty = property ? property : "";
        propertyFailure = result;
    },
    [](const char* property, const NlValue* value) {
        QueuedWrite write{property, *value, {}};
        if (value->type == NL_STRING)
            write.text.assign(value->string.data, value->string.length);
        std::lock_guard lock(queueMutex);
        queued.push_back(std::move(write));
        // An eventfd takes an 8-byte integer and adds it to its counter. Before the descriptor
        // exists, the write just waits in the queue for the next NlDispatch.
        const uint64_t one = 1;
        if (wakeup >= 0)
            (void)!::write(wakeup, &one, sizeof one);
    },
};

} // namespace

FAKE_NAVLIB_EXPORT const FakeNavlibHooks* FakeNavlibGetHooks() {
    return &hooks;
}

FAKE_NAVLIB_EXPORT NlResult NlCreate(NlHandle* handle, const char* profile, const NlAccessor* table,
                                     size_t count, uint32_t options) {
    // Attempts are counted, including those that fail.
    ++state.createCount;
    if (nextCreateFailure != NL_OK) {
        const NlResult result = nextCreateFailure;
        nextCreateFailure = NL_OK;
        return result;
    }
    if (!handle || state.open)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    accessors = table;
    accessorCount = count;
    state.open = true;
    state.profile = profile ? profile : "";
    state.options = options;
    state.accessorNames.clear();
    for (size_t i = 0; i < count; ++i)
        state.accessorNames.emplace_back(table[i].property);
    *handle = kHandle;
    return NL_OK;
}

FAKE_NAVLIB_EXPORT NlResult NlClose(NlHandle handle) {
    if (handle != kHandle || !state.open)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    ++state.closeCount;
    state.open = false;
    accessors = nullptr;
    accessorCount = 0;
    return NL_OK;
}

FAKE_NAVLIB_EXPORT NlResult NlReadValue(NlHandle, const char*, NlValue*) {
    return NL_E_NO_DATA_AVAILABLE;
}

FAKE_NAVLIB_EXPORT NlResult NlWriteValue(NlHandle handle, const char* property, const NlValue* value) {
    if (handle != kHandle || !state.open || !value)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    // Refused writes return before they are recorded, so `state.writes` lists accepted ones only.
    // The general failure takes precedence over the one for a single property.
    if (writeFailure != NL_OK)
        return writeFailure;
    if (propertyFailure != NL_OK && refusedProperty == property)
        return propertyFailure;
    // The name is kept for any property, the contents only for the three handled below and only
    // when the value has the matching type.
    state.writes.emplace_back(property);
    if (std::strcmp(property, "commands.tree") == 0 && value->type == NL_COMMAND_TREE && value->tree) {
        state.tree = copyNode(*value->tree);
    } else if (std::strcmp(property, "commands.activeSet") == 0 && value->type == NL_STRING) {
        state.activeSet.assign(value->string.data, value->string.length);
    } else if (std::strcmp(property, "images") == 0 && value->type == NL_IMAGE_LIST) {
        std::vector<FakeNavlibState::Image> images;
        for (size_t i = 0; i < value->imageList.count; ++i) {
            const NlImage& image = value->imageList.images[i];
            // The image bytes are copied into a string, since the list belongs to the caller.
            images.push_back(
                {image.id, std::string(reinterpret_cast<const char*>(image.data), image.size), image.index});
        }
        state.imageWrites.push_back(std::move(images));
    }
    return NL_OK;
}

FAKE_NAVLIB_EXPORT NlResult NlGetDescriptor(NlHandle handle, NlDescriptor* descriptor) {
    if (handle != kHandle || !state.open || !descriptor)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    std::lock_guard lock(queueMutex);
    // Created once and kept through NlClose, so a later connection gets the same descriptor. Being
    // non-blocking, it lets NlDispatch read it when nothing is waiting.
    if (wakeup < 0)
        wakeup = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    *descriptor = {wakeup, -1};
    return NL_OK;
}

FAKE_NAVLIB_EXPORT NlResult NlDispatch(NlHandle handle) {
    if (handle != kHandle || !state.open)
        return NL_E_FUNCTION_NOT_SUPPORTED;
    ++state.dispatchCount;
    std::deque<QueuedWrite> writes;
    {
        std::lock_guard lock(queueMutex);
        // Reading sets the counter back to zero. It shares the lock with the swap, so a write
        // queued meanwhile can't have its signal cleared while it stays behind in the queue.
        uint64_t count = 0;
        (void)!read(wakeup, &count, sizeof count);
        writes.swap(queued);
    }
    // Runs without the lock, because a setter that queues another write would otherwise deadlock;
    // that write waits for the next dispatch.
    for (QueuedWrite& write : writes) {
        // The pointer saved when queueing may be stale by now, so the value is aimed at the copy
        // of the text.
        if (write.value.type == NL_STRING)
            write.value.string = {write.text.data(), write.text.size()};
        driverWrite(write.property.c_str(), &write.value);
    }
    return NL_OK;
}

#ifndef FAKE_NAVLIB_WITHOUT_GET_TYPE
FAKE_NAVLIB_EXPORT NlResult NlGetType(const char*, NlType* type) {
    // The application never asks; a driver would answer from its property table.
    if (type)
        *type = NL_VOID;
    return NL_E_FUNCTION_NOT_SUPPORTED;
}
#endif
