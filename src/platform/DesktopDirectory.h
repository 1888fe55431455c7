#pragma once
// The user's desktop folder by the XDG rules: $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR
// line of user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config), else $HOME/Desktop.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace launcher {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
using FileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs text, with "$HOME" expanded;
// nullopt when the line is missing or its value is not a path ("$HOME/..." or absolute).
std::optional<std::filesystem::path> ParseUserDirsDesktop(const std::string& text,
                                                          const std::string& home);

// The rules with their inputs made explicit, for tests.
std::filesystem::path ResolveDesktopDirectory(const EnvironmentLookup& env,
                                              const FileReader& readFile);

// The desktop folder of the current user.
std::filesystem::path DesktopDirectory();

}  // namespace launcher
