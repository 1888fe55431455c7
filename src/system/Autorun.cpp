/*
 * Turns start-with-session on or off by keeping three records in step: the user store's Run value,
 * an XDG autostart desktop entry and AutoBoot in config.ini. ToggleAutorun sets all three to the
 * opposite of the state it is given. ReadAutoBoot reads back only the ini value.
 */
#include "system/Autorun.h"

#include <cstdlib>
#include <filesystem>

#include <SimpleIni.h>

#include "system/AtomicFile.h"
#include "system/DesktopEntry.h"
#include "system/UserStore.h"

namespace launcher {

namespace {

constexpr const char* kSetupSection = "Setup";
constexpr const char* kAutoBootKey = "AutoBoot";

// The existing file is loaded before the value is set, and a missing file starts empty. The text
// is written through WriteFileWhole, so a reader never sees a partly written file.
void WriteAutoBoot(const std::filesystem::path& file, bool on) {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    ini.SetSpaces(false);  // "AutoBoot=1", as the settings file has always been written
    std::error_code error;
    // Other settings in the file are kept; an unreadable file is started afresh.
    if (std::filesystem::exists(file, error) && ini.LoadFile(file.c_str()) < 0) ini.Reset();
    ini.SetValue(kSetupSection, kAutoBootKey, on ? "1" : "0");
    std::string text;
    if (ini.Save(text) >= 0) WriteFileWhole(file, text);
}

void AddAutostartEntry(const IntegrationPaths& paths) {
    std::error_code error;
    // Creates the autostart folder when it does not exist yet; an error here simply makes the
    // following write fail.
    std::filesystem::create_directories(paths.AutostartEntry().parent_path(), error);
    WriteFileWhole(paths.AutostartEntry(),
                   ApplicationEntryText(paths.BaseName(), paths.executable.string(),
                                        {kAutorunSwitch}, {"X-GNOME-Autostart-enabled=true"}));
}

}  // namespace

std::string AutorunCommand(const IntegrationPaths& paths) {
    // Example: executable /opt/game/run gives "/opt/game/run" /autorun with the path in quotes.
    return "\"" + paths.executable.string() + "\" " + kAutorunSwitch;
}

// autorunEnabled true means it is currently on, so this branch turns it off and returns false.
bool ToggleAutorun(bool autorunEnabled, const IntegrationPaths& paths) {
    CUserStore store(paths.StoreFolder());
    if (autorunEnabled) {
        store.Remove(kRunSection, paths.BaseName());
        std::error_code error;
        std::filesystem::remove(paths.AutostartEntry(), error);
        WriteAutoBoot(paths.ConfigIni(), false);
        return false;
    }
    store.Write(kRunSection, paths.BaseName(), AutorunCommand(paths));
    AddAutostartEntry(paths);
    WriteAutoBoot(paths.ConfigIni(), true);
    return true;
}

bool ReadAutoBoot(const IntegrationPaths& paths) {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    // A missing or unreadable config.ini fails to load and reads as off.
    if (ini.LoadFile(paths.ConfigIni().c_str()) < 0) return false;
    // The nullptr default makes a missing key read as off. "2" is on; "0" and "abc" are off.
    const char* value = ini.GetValue(kSetupSection, kAutoBootKey, nullptr);
    // Read as an integer the way the settings API does: leading digits, else 0.
    return value && std::atoi(value) >= 1;
}

}  // namespace launcher
