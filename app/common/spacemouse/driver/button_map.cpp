/*
 * Turns the text of the mapping file into a button table and answers which command a button runs.
 * parseButtonMap walks the text line by line and collects both usable entries and complaints, so
 * one bad line does not cost the others. commandForButton then combines that table with the
 * commands the application exported.
 */
#include "button_map.h"

#include "spacenav_protocol.h"

#include <charconv>
#include <cstdlib>

namespace spacenav {

namespace {

std::string_view trimmed(std::string_view text) {
    // A '\r' counts as blank, so files with CRLF line ends parse the same; '\n' cannot occur here
    // because the caller has split on it.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

ButtonMap parseButtonMap(std::string_view text) {
    ButtonMap map;
    std::size_t start = 0;
    for (int lineNumber = 1;; ++lineNumber) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = trimmed(line);

        if (!line.empty()) {
            // Only the first '=' splits, so "3 = a=b" maps button 3 to "a=b". Without any '=' the
            // command stays empty and the line is reported below.
            const std::size_t equals = line.find('=');
            const std::string_view number = trimmed(line.substr(0, equals));
            const std::string_view command =
                equals == std::string_view::npos ? std::string_view{} : trimmed(line.substr(equals + 1));
            int button = -1;
            // from_chars stops at the first character that is no digit, so "1x" is caught by
            // comparing `rest` with the end; a number too large for int comes back as an error.
            const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), button);
            if (error != std::errc{} || rest != number.data() + number.size() || button < 0 ||
                button > kMaxButton || command.empty())
                map.problems.push_back("line " + std::to_string(lineNumber) +
                                       " is not \"button = command id\" with a button from 0 to " +
                                       std::to_string(kMaxButton) + ": \"" + std::string(line) + "\"");
            else
                map.commands[button] = std::string(command);
        }
        if (end == std::string_view::npos)
            return map;
        // After a final '\n' this equals text.size(), which substr still accepts; the last pass
        // then sees an empty line and returns.
        start = end + 1;
    }
}

std::string buttonMapPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.config";
    }
    return base + "/duoscope/spacemouse.conf";
}

std::optional<std::string> commandForButton(const ButtonMap& map, int button,
                                            const std::vector<std::string>& exportedCommands) {
    // A mapped id is returned without checking that the application exports it; the caller has to
    // do that.
    if (const auto mapped = map.commands.find(button); mapped != map.commands.end())
        return mapped->second;
    if (button == 0 && !exportedCommands.empty())
        return exportedCommands.front();
    return std::nullopt;
}

} // namespace spacenav
