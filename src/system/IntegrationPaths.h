#pragma once
// Where the integration services look: the executable, the user's desktop, home and
// configuration folders, and the places derived from them.
#include <filesystem>
#include <string>

namespace launcher {

struct IntegrationPaths {
    std::filesystem::path executable;  // full path of the program
    std::filesystem::path desktop;     // the user's desktop folder
    std::filesystem::path home;
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, else ~/.config

    // The running program's paths for the current user.
    static IntegrationPaths Current();

    // The program's file name without its extension ("Launcher").
    std::string BaseName() const;
    // The program's file name ("Launcher").
    std::string FileName() const;
    // The program lies directly on the desktop (folders compared byte for byte).
    bool OnDesktop() const;
    // config.ini beside the program; in the home folder when the program lies on the
    // desktop, so no settings file appears among the desktop's icons.
    std::filesystem::path ConfigIni() const;
    // The per-user store's folder.
    std::filesystem::path StoreFolder() const;
    // The session autostart entry.
    std::filesystem::path AutostartEntry() const;
};

}  // namespace launcher
