#pragma once

// The C interface between our SpaceMouse wrapper layer and the navigation
// library "TDxNavLib" (libTDxNavLib.so), loaded at run time by name. This is
// the whole contract: a driver-side library implements these five entries.
//
// Values cross as a typed, tagged record (NlValue). Pointers inside a value
// are borrowed for the duration of the call only; whoever keeps data copies it.
//
// The application hands the library a table of accessors in NlCreate, one per
// property it answers. The library reads a property by calling the entry's
// `get` with the property name, writes one with `set`; either may be null when
// the application does not answer that direction.
//
// Three more entries are optional. A library that waits for its input on a
// descriptor exports NlGetDescriptor and NlDispatch: the application watches
// the descriptor from its GUI thread and calls NlDispatch when it is readable
// or its timeout has passed, and the library calls accessors only from within
// NlDispatch, never from a thread of its own. NlSetLog routes the library's
// messages into the application's log.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// HRESULT-shaped result codes.
typedef long NlResult;
#define NL_OK 0L
#define NL_E_NO_DATA_AVAILABLE 0x80040078L
#define NL_E_FUNCTION_NOT_SUPPORTED 0x80040028L
// Failures of the system itself are 0x80070000 | (error number & 0xFFFF).
#define NL_E_SYSTEM_BASE 0x80070000L

typedef uint64_t NlHandle; // 0 is no connection

typedef enum NlType {
    NL_VOID = 0,
    NL_BOOL = 1, // uint32 0 or 1
    NL_LONG = 2,
    NL_DOUBLE = 3,
    NL_POINT = 4,   // x, y, z
    NL_VECTOR = 5,  // x, y, z
    NL_PLANE = 6,   // normal x, y, z, distance
    NL_BOX = 7,     // min x, y, z, max x, y, z
    NL_FRUSTUM = 8, // left, right, bottom, top, near, far
    NL_MATRIX = 9,  // 16 values, column by column
    NL_STRING = 10, // byte string, not necessarily terminated
    NL_COMMAND_TREE = 11,
    NL_IMAGE_LIST = 12
} NlType;

// Command tree node kinds.
#define NL_NODE_COMMAND_SET 0
#define NL_NODE_CATEGORY 1
#define NL_NODE_COMMAND 2

typedef struct NlCommandNode {
    int32_t type; // NL_NODE_*
    const char* id;
    const char* label;
    const char* description;
    const struct NlCommandNode* children;
    size_t childCount;
} NlCommandNode;

typedef struct NlImage {
    const char* id;
    const uint8_t* data; // an encoded image file in memory (PNG)
    size_t size;
    uint32_t index;
} NlImage;

typedef struct NlValue {
    NlType type;
    union {
        uint32_t boolean;
        long integer;
        double number;
        double point[3];
        double vector[3];
        double plane[4];
        double box[6];
        double frustum[6];
        double matrix[16];
        struct {
            const char* data;
            size_t length;
        } string;
        const NlCommandNode* tree;
        struct {
            const NlImage* images;
            size_t count;
        } imageList;
    };
} NlValue;

typedef NlResult (*NlGetter)(void* param, const char* property, NlValue* value);
typedef NlResult (*NlSetter)(void* param, const char* property, const NlValue* value);

typedef struct NlAccessor {
    const char* property;
    NlGetter get;
    NlSetter set;
    void* param;
} NlAccessor;

// Library options.
#define NL_OPTION_NONE 0u
#define NL_OPTION_NONQUEUED_MESSAGES 1u // the library may call accessors off the GUI thread
#define NL_OPTION_ROW_MAJOR_ORDER 2u    // matrices cross row by row

// Opens a connection under a profile name. The accessor table stays valid
// until NlClose.
typedef NlResult (*NlCreateFunction)(NlHandle* handle, const char* profile, const NlAccessor* accessors,
                                     size_t accessorCount, uint32_t options);
typedef NlResult (*NlCloseFunction)(NlHandle handle);
typedef NlResult (*NlReadValueFunction)(NlHandle handle, const char* property, NlValue* value);
typedef NlResult (*NlWriteValueFunction)(NlHandle handle, const char* property, const NlValue* value);
typedef NlResult (*NlGetTypeFunction)(const char* property, NlType* type);

// What the application waits for before it calls NlDispatch again.
typedef struct NlDescriptor {
    int descriptor;    // readable means: call NlDispatch; -1 when there is none to watch
    int32_t timeoutMs; // call NlDispatch after this long at the latest; -1 for no timeout
} NlDescriptor;

typedef NlResult (*NlGetDescriptorFunction)(NlHandle handle, NlDescriptor* descriptor);
// Reads what has arrived and calls the accessors for it, on the caller's thread.
typedef NlResult (*NlDispatchFunction)(NlHandle handle);

#define NL_LOG_INFO 1
#define NL_LOG_WARNING 2
typedef void (*NlLogFunction)(int level, const char* message);
// A null function sends the messages to the library's own default, standard error.
typedef NlResult (*NlSetLogFunction)(NlLogFunction log);

#ifdef __cplusplus
}
#endif
