#pragma once
// The game window's command table and settings menu as plain functions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

struct MenuInfo;

namespace launcher::game {

// Questions that end or change the game: OK and Cancel with Cancel as the default
// button, system- and task-modal.
inline constexpr unsigned kConfirmFlags = 0x3101;

enum CommandId : int {
    kCommandOk = 1,
    kCommandCancel = 2,
    kCommandClose = 185,
    kCommandMaximize = 186,
    kCommandMinimize = 187,
    kCommandHideToTray = 188,
    kCommandRestore = 190,
    kCommandSettingsMenu = 191,
    kMenuCommandBase = 2034,
    kCommandRelogin = 2035,
    kCommandClearCache = 2036,
    kCommandFullScreen = 2037,
    kCommandVersion = 2038,
    kCommandAutorun = 2039,
};

// The caption of the close and relogin questions: initname, else the executable's
// name.
std::string ConfirmCaption(std::string_view initname, std::string_view executableBaseName);

struct SettingsMenuItem {
    int commandId;
    QString text;
    bool checked;
};

// One item per "menu%d" record in record order: id 2034 + type; type 4 shows the
// title directly followed by the version (at most 67 characters); type 5 is checked
// while start with the session is on.
std::vector<SettingsMenuItem> SettingsMenuItems(const std::vector<MenuInfo>& menus,
                                                const char* version, bool autorunEnabled);

}  // namespace launcher::game
