/*
 * Current gathers the program's own path, the desktop, home and configuration folders once. Each
 * call then derives the settings file, the per-user store folder and the autostart entry from
 * those fields.
 */
#include "system/IntegrationPaths.h"

#include <cstdlib>

#include "platform/DesktopDirectory.h"
#include "platform/ExecutablePath.h"

namespace launcher {

namespace {

// A folder's text without trailing separators, so "/a/b/" and "/a/b" compare equal.
std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

IntegrationPaths IntegrationPaths::Current() {
    IntegrationPaths paths;
    paths.executable = ExecutablePath();
    paths.desktop = DesktopDirectory();
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the root folder.
    paths.home = home && *home ? home : "/";
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Relative values are invalid by the base directory rules and are ignored.
    paths.configHome = configHome && *configHome == '/' ? std::filesystem::path(configHome)
                                                        : paths.home / ".config";
    return paths;
}

std::string IntegrationPaths::BaseName() const { return executable.stem().string(); }

std::string IntegrationPaths::FileName() const { return executable.filename().string(); }

bool IntegrationPaths::OnDesktop() const {
    // An empty desktop path never counts as a match, even when the executable's parent path is
    // empty too.
    return !desktop.empty() && FolderText(executable.parent_path()) == FolderText(desktop);
}

std::filesystem::path IntegrationPaths::ConfigIni() const {
    return (OnDesktop() ? home : executable.parent_path()) / "config.ini";
}

std::filesystem::path IntegrationPaths::StoreFolder() const { return configHome / BaseName(); }

std::filesystem::path IntegrationPaths::AutostartEntry() const {
    return configHome / "autostart" / (BaseName() + ".desktop");
}

}  // namespace launcher
