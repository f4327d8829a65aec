#pragma once

// Which command a SpaceMouse button runs. The user writes it in
// $XDG_CONFIG_HOME/duoscope/spacemouse.conf, one "button = command id" per
// line, '#' starting a comment:
//
//     # the left button opens a model
//     0 = Load Model
//
// Plain text over bytes, no Qt: the parser can be fuzzed on its own.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spacenav {

struct ButtonMap {
    std::map<int, std::string> commands; // button number -> command id
    std::vector<std::string> problems;   // one message per line that could not be used
};

// Reads the text of a mapping file. A bad line is described in `problems`
// and skipped; the other lines apply. A later line for the same button wins.
ButtonMap parseButtonMap(std::string_view text);

// $XDG_CONFIG_HOME/duoscope/spacemouse.conf, or ~/.config/... when the
// variable is unset or not an absolute path; empty when neither is known.
std::string buttonMapPath();

// The command a press of `button` runs: the mapped one, else the first
// exported command for button 0, else none.
std::optional<std::string> commandForButton(const ButtonMap& map, int button,
                                            const std::vector<std::string>& exportedCommands);

} // namespace spacenav
