#pragma once

// A navigation library that plays the driver's part in tests. It is built as
// libTDxNavLib.so and found by name on the library search path, exactly as the
// real one would be. Tests reach its controls through one exported entry,
// FakeNavlibGetHooks, looked up in the already loaded library.

#include "common/spacemouse/navlib_interface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FakeNavlibState {
    struct Node {
        int type = -1;
        std::string id, label, description;
        std::vector<Node> children;
    };
    struct Image {
        std::string id;
        std::string data;
        std::uint32_t index = 0;
    };

    int createCount = 0;
    int dispatchCount = 0;
    int closeCount = 0;
    bool open = false;
    std::string profile;
    std::uint32_t options = 0;
    std::vector<std::string> accessorNames;
    std::vector<std::string> writes; // property names, in order
    std::optional<Node> tree;        // last "commands.tree"
    std::string activeSet;           // last "commands.activeSet"
    std::vector<std::vector<Image>> imageWrites;
};

struct FakeNavlibHooks {
    const FakeNavlibState* (*state)();
    void (*reset)();
    // Drive the application: call its accessor for a property, as the driver does.
    NlResult (*read)(const char* property, NlValue* value);
    NlResult (*write)(const char* property, const NlValue* value);
    // Make the next NlCreate, or every later NlWriteValue, fail with `result` (0 = succeed again).
    void (*failNextCreate)(NlResult result);
    void (*failWrites)(NlResult result);
    // Make every later NlWriteValue of one property fail with `result` (0 = succeed again).
    void (*failWritesTo)(const char* property, NlResult result);
    // From any thread: have the driver write a matrix or string property. The
    // write happens in the application's next NlDispatch, on its thread.
    void (*queueWrite)(const char* property, const NlValue* value);
};

extern "C" const FakeNavlibHooks* FakeNavlibGetHooks();
