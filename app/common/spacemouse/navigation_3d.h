#pragma once

#include "common/spacemouse/command_tree.h"
#include "common/spacemouse/navigation_interfaces.h"
#include "common/spacemouse/navlib_pump.h"

#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace TDx::SpaceMouse::Navigation3D {

// A failure reported by the navigation library; code() carries its result.
class NavlibError : public std::system_error {
public:
    NavlibError(NlResult result, std::string message);
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

// Base of an application's navigation model: implements every accessor
// interface with its default answer, hands the library the accessor table
// when navigation is enabled, and writes the application's command tree,
// active command set and images to the library. Destroying it closes the
// connection.
class CNavigation3D : public ISpace3D,
                      public IView,
                      public IModel,
                      public IPivot,
                      public IHit,
                      public IEvents,
                      public IState {
public:
    // multiThreaded: the library may call accessors from its own threads.
    // rowMajor: matrices cross row by row.
    explicit CNavigation3D(bool multiThreaded = false, bool rowMajor = false);
    ~CNavigation3D() override;
    CNavigation3D(const CNavigation3D&) = delete;
    CNavigation3D& operator=(const CNavigation3D&) = delete;

    void PutProfileHint(const std::string& profile);
    // Opens or closes the connection. Opening throws NavlibError with
    // "Cannot create a connection to the 3DMouse." when the library is missing
    // or refuses the connection.
    void EnableNavigation(bool enable);
    bool IsEnabled() const { return handle != 0; }

    // Each of these throws NavlibError when the library refuses the write.
    void PutCommandSet(const CCommandSet& commands);
    void PutActiveCommands(const std::string& commandSetId);
    void AddImages(const TDx::ImageList& images);

private:
    struct Accessor {
        const char* property;
        std::function<NlResult(NlValue&)> get;
        std::function<NlResult(const NlValue&)> set;
    };

    void write(const char* property, const NlValue& value);

    std::string profile;
    std::uint32_t options = NL_OPTION_NONE;
    NlHandle handle = 0;
    std::vector<Accessor> accessors;
    std::vector<NlAccessor> table;    // points into `accessors`, which never grows after construction
    std::unique_ptr<NavlibPump> pump; // while open, for a library that reads on the GUI thread
};

} // namespace TDx::SpaceMouse::Navigation3D
