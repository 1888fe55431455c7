#pragma once
// Start with the desktop session: the store's Run value, an XDG autostart entry that
// really starts the program with /autorun at log-in, and the remembered state
// (AutoBoot in section Setup of config.ini). Failures of the store and the files are
// ignored: the state flips regardless, as the game window's menu shows it.
#include <string>

#include "system/IntegrationPaths.h"

namespace launcher {

inline constexpr const char* kRunSection = "Run";
inline constexpr const char* kAutorunSwitch = "/autorun";

// The command the session runs: the quoted program path, a blank and /autorun.
std::string AutorunCommand(const IntegrationPaths& paths);

// Switches start with the session to the opposite of autorunEnabled and returns the
// new state.
bool ToggleAutorun(bool autorunEnabled, const IntegrationPaths& paths);

// The remembered state: AutoBoot of config.ini read as an integer, 1 or more is on,
// missing or unreadable is off.
bool ReadAutoBoot(const IntegrationPaths& paths);

}  // namespace launcher
