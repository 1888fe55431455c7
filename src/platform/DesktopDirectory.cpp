/*
 * Finds the desktop folder from environment variables and the user-dirs.dirs file. The environment
 * lookup and the file read are passed in as functions. DesktopDirectory binds them to getenv and a
 * whole-file read. ResolveDesktopDirectory tries the variable, then the parsed file, then home
 * plus Desktop, and ParseUserDirsDesktop handles the file's lines.
 */
#include "platform/DesktopDirectory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace launcher {
namespace {

// Strips spaces, tabs and the CR of CRLF lines; a line that is all blanks becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// An empty variable counts as unset, so a later front() never sees an empty string.
std::optional<std::string> Get(const EnvironmentLookup& env, const char* name) {
    auto value = env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::filesystem::path> ParseUserDirsDesktop(const std::string& text,
                                                          const std::string& home) {
    std::istringstream lines(text);
    std::string line;
    std::optional<std::filesystem::path> result;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos || Trim(line.substr(0, equals)) != "XDG_DESKTOP_DIR")
            continue;
        std::string value = Trim(line.substr(equals + 1));
        // Unquoted values are skipped rather than guessed at.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // The file's format allows only "$HOME/..." or an absolute path; backslash
        // escapes the next character.
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        if (unescaped == "$HOME") {
            result = std::filesystem::path(home);
        } else if (unescaped.rfind("$HOME/", 0) == 0) {
            // For example, with home /home/u, the value "$HOME/Desktop" gives /home/u/Desktop.
            result = std::filesystem::path(home) / unescaped.substr(6);
        } else if (!unescaped.empty() && unescaped.front() == '/') {
            // Relative values are ignored and leave any earlier result in place.
            result = std::filesystem::path(unescaped);
        }
        // A later line overrides an earlier one, as the shell reading the file would.
    }
    if (result) {
        // For example, "/home/u/./Desk/" becomes "/home/u/Desk"; the loop stops before stripping
        // the root "/".
        std::string normal = result->lexically_normal().string();
        while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
        result = std::filesystem::path(normal);
    }
    return result;
}

std::filesystem::path ResolveDesktopDirectory(const EnvironmentLookup& env,
                                              const FileReader& readFile) {
    // The variable is used as it is, without any check that it is absolute.
    if (auto direct = Get(env, "XDG_DESKTOP_DIR")) return std::filesystem::path(*direct);
    // Without HOME, every path below is resolved under "/".
    const std::string home = Get(env, "HOME").value_or("/");
    std::filesystem::path configHome = std::filesystem::path(home) / ".config";
    // A relative XDG_CONFIG_HOME is ignored, and ~/.config is used instead.
    if (auto xdgConfig = Get(env, "XDG_CONFIG_HOME"); xdgConfig && xdgConfig->front() == '/') {
        configHome = *xdgConfig;
    }
    if (auto text = readFile(configHome / "user-dirs.dirs")) {
        if (auto desktop = ParseUserDirsDesktop(*text, home)) return *desktop;
    }
    return std::filesystem::path(home) / "Desktop";
}

std::filesystem::path DesktopDirectory() {
    const EnvironmentLookup env = [](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return std::string(value);
        return std::nullopt;
    };
    const FileReader reader = [](const std::filesystem::path& path) -> std::optional<std::string> {
        // Binary mode keeps the bytes exactly as they are in the file.
        std::ifstream file(path, std::ios::binary);
        if (!file) return std::nullopt;
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    };
    return ResolveDesktopDirectory(env, reader);
}

}  // namespace launcher
