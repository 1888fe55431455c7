/*
 * Builds the game window's close-question caption and its settings menu items from configuration
 * records.
 */
#include "game/GameCommands.h"

#include "configuration/ConfigRecords.h"

namespace launcher::game {

namespace {
constexpr int kVersionItemLimit = 67;
}

std::string ConfirmCaption(std::string_view initname, std::string_view executableBaseName) {
    // An empty initname falls back to the executable's base name.
    return std::string(initname.empty() ? executableBaseName : initname);
}

std::vector<SettingsMenuItem> SettingsMenuItems(const std::vector<MenuInfo>& menus,
                                                const char* version, bool autorunEnabled) {
    std::vector<SettingsMenuItem> items;
    for (const MenuInfo& menu : menus) {
        // The id is the base plus the record's type, e.g. type 4 gives 2038, kCommandVersion.
        SettingsMenuItem item{kMenuCommandBase + menu.type, QString::fromUtf8(menu.title), false};
        if (menu.type == 4) {
            // The limit counts bytes of the narrow text the item was built from.
            std::string text = std::string(menu.title) + (version ? version : "");
            // The cut is in bytes, before the UTF-8 conversion.
            if (text.size() > kVersionItemLimit) text.resize(kVersionItemLimit);
            item.text = QString::fromUtf8(text);
        }
        if (menu.type == 5) item.checked = autorunEnabled;
        items.push_back(item);
    }
    return items;
}

}  // namespace launcher::game
