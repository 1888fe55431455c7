#pragma once
// Freedesktop desktop entries (the desktop shortcut and the session autostart entry):
// writing one that runs a program, and reading back which program an entry runs.
// Quoting follows the desktop entry rules in both directions, so paths with blanks,
// quotes, "$", backslashes or "%" survive the round trip.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// One argument of an Exec line, always quoted: "…" with ", `, $ and \ escaped by a
// backslash and % doubled (a lone % would start a field code).
std::string QuoteExecArgument(std::string_view argument);

// A value of type string as the file stores it: backslash, newline, tab and carriage
// return escaped, a leading blank written \s.
std::string EscapeStringValue(std::string_view value);

// An argument as written after the program: as it is when it holds only characters
// that need no quoting ("/autorun"), else quoted as above.
std::string ExecArgument(std::string_view argument);

// The text of an application entry: Name, and Exec running the program (always
// quoted) with the arguments. Extra lines (already escaped "Key=value") follow.
std::string ApplicationEntryText(std::string_view name, std::string_view program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraLines = {});

// The arguments of an Exec value as stored in the file (string escapes still in):
// unescaped, split at unquoted blanks, quotes removed, %% turned into %. Field codes
// (%f, %u, ...) are dropped. nullopt when a quote is left open.
std::optional<std::vector<std::string>> ParseExecValue(std::string_view storedValue);

// The unlocalised value of key in the [Desktop Entry] group of an entry's text, as
// stored (escapes still in); nullopt when missing.
std::optional<std::string> DesktopEntryValue(std::string_view text, std::string_view key);

// The program an entry's Exec line runs (its first argument); nullopt when the entry
// has no usable Exec line.
std::optional<std::string> ExecProgram(std::string_view entryText);

}  // namespace launcher
