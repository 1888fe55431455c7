#pragma once
// The desktop shortcut: a desktop entry on the user's desktop that runs the program,
// named after initname (else the program's name), made executable so desktops offer
// to launch it. An entry under any name that already runs the program counts.
#include <filesystem>
#include <optional>
#include <string>

#include "system/IntegrationPaths.h"

namespace launcher {

// Entries examined at most while looking for one that runs the program.
inline constexpr int kMaxShortcutsExamined = 1001;

// <desktop>/<initname or the program's name without extension>.desktop
std::filesystem::path DesktopShortcutPath(const std::filesystem::path& desktop,
                                          const std::string& initname,
                                          const std::string& exeBaseName);

// Writes the entry (whole, then made executable); false on failure.
bool CreateDesktopShortcut(const std::filesystem::path& target, const std::filesystem::path& link);

// The program an entry runs (its Exec target); nullopt when the file is no readable
// entry with an Exec line.
std::optional<std::string> ResolveShortcutTarget(const std::filesystem::path& link);

// True when an entry on the desktop runs exactly this program (letter case counts).
bool FindDesktopShortcut(const std::filesystem::path& executable,
                         const std::filesystem::path& desktop);

// The start-up step: unless the program lies on the desktop, shortcuts are wanted
// (BoLihk) and one exists already, create it. True when one was created.
bool RunShortcutStep(const IntegrationPaths& paths, bool wanted, const std::string& initname);

}  // namespace launcher
