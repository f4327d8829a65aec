// The SpaceMouse button mapping file: any text.
#include "button_map.h"
#include "spacenav_protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Parses the whole input as one button mapping and aborts if an entry has a button outside 0 to
// kMaxButton, an empty command or a command with a line feed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const spacenav::ButtonMap map = spacenav::parseButtonMap({reinterpret_cast<const char*>(data), size});
    for (const auto& [button, command] : map.commands)
        if (button < 0 || button > spacenav::kMaxButton || command.empty() ||
            command.find('\n') != std::string::npos)
            std::abort();
    return 0;
}
