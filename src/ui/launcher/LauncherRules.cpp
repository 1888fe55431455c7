/*
 * Stateless rules used by the launcher's windows: picture file names per link number, the game
 * address taken from a navigation, the close caption, the key table and the tray table.
 */
#include "ui/launcher/LauncherRules.h"

#include "platform/DialogKeys.h"

namespace launcher {

bool IsButtonLink(int type) {
    return type == kLinkWeb || type == kLinkMinimise || type == kLinkClose;
}

std::string NormalPictureName(int linkNumber) {
    return "config/" + std::to_string(linkNumber) + "_n.png";
}

std::string PressedPictureName(int linkNumber) {
    return "config/" + std::to_string(linkNumber) + "_d.png";
}

// With header "start:", the url "start:host" yields "host" and "go?start:host" yields the whole
// url. The empty-header check matters because find of an empty view matches at 0, which would turn
// every navigation into a game start.
std::optional<std::string> GameAddressFromNavigation(std::string_view url,
                                                     std::string_view header) {
    if (header.empty()) return std::nullopt;
    const size_t at = url.find(header);
    if (at == std::string_view::npos) return std::nullopt;
    if (at == 0) return std::string(url.substr(header.size()));
    return std::string(url);
}

std::string CloseCaption(std::string_view initname, std::string_view executableBaseName) {
    return std::string(initname.empty() ? executableBaseName : initname);
}

// The order of the checks decides overlaps: F5 is tested before the F1–F12 range, so Shift+F5
// still reloads, and Ctrl or Shift combinations are only consumed once no earlier rule matched.
KeyAction ClassifyLauncherKey(int key, Qt::KeyboardModifiers modifiers, bool hasText) {
    if (IsDialogEndingKey(key)) return KeyAction::kNoDialogKey;
    if (key == Qt::Key_F5) return KeyAction::kReload;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return KeyAction::kConsume;
    if (modifiers & Qt::ControlModifier) return KeyAction::kConsume;
    // Shift combinations are browser shortcuts too, but a Shift key that types a
    // character (capitals, symbols in a login form) must reach the page.
    if ((modifiers & Qt::ShiftModifier) && !hasText) return KeyAction::kConsume;
    return KeyAction::kDefault;
}

// Every other message is ignored.
TrayAction TrayActionFor(unsigned mouseMessage) {
    switch (mouseMessage) {
        case 514:
        case 515:
            return TrayAction::kRestore;
        case 517:
            return TrayAction::kMenu;
        default:
            return TrayAction::kNone;
    }
}

}  // namespace launcher
