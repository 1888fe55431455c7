#pragma once
// The launcher's decisions as plain functions: picture names, the game address taken
// from a navigation, the close caption, the key table and the tray table.
#include <optional>
#include <string>
#include <string_view>

#include <Qt>

namespace launcher {

// Control numbers of the launcher's buttons and pages.
inline constexpr int kButtonIdBase = 200;  // + link type: 202 minimise, 203 close
inline constexpr int kMinimiseCommand = 202;
inline constexpr int kCloseCommand = 203;
inline constexpr int kFirstPageId = 150;
inline constexpr int kTrayIconId = 128;
inline constexpr int kTrayExitCommand = 2;
// OK/Cancel with Cancel as default, task-modal, brought to the front.
inline constexpr unsigned kCloseConfirmFlags = 12545;
// The placeholder text colour, a medium grey (0x00BBGGRR).
inline constexpr unsigned kPlaceholderColor = 7829367;

enum LinkType : int {
    kLinkWeb = 1,
    kLinkMinimise = 2,
    kLinkClose = 3,
    kLinkPage = 4,
};

bool IsButtonLink(int type);

// "config/<N>_n.png" and "config/<N>_d.png" for link number N (counted from 1).
std::string NormalPictureName(int linkNumber);
std::string PressedPictureName(int linkNumber);

// The game address a navigation to url asks for, or nothing when url does not
// contain the header. A header at the very start yields the rest of the address;
// anywhere else the whole address is the game address.
std::optional<std::string> GameAddressFromNavigation(std::string_view url, std::string_view header);

// The caption of the exit confirmation: initname, else the executable's name.
std::string CloseCaption(std::string_view initname, std::string_view executableBaseName);

enum class KeyAction {
    kDefault,      // normal handling by the focused control
    kNoDialogKey,  // reaches the focused control but never confirms or cancels the dialog
    kReload,       // F5: every page loads its address again; consumed
    kConsume,      // swallowed
};

// Keys aimed at the launcher's windows. hasText: the key produces a character.
KeyAction ClassifyLauncherKey(int key, Qt::KeyboardModifiers modifiers, bool hasText);

enum class TrayAction { kNone, kRestore, kMenu };

// What a mouse message on the notification icon does (514/515 restore, 517 menu).
TrayAction TrayActionFor(unsigned mouseMessage);

}  // namespace launcher
