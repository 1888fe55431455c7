// The configuration side of LauncherConfig: parsing config/cg.txt and filling the
// model in the order start-up relies on.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"

namespace {

// Section holding every scalar key of the model; the lists come from numbered sections.
constexpr const char* kGlobal = "global";

// Copies the value into a fixed-size field. Longer values are cut so that the field
// keeps its terminating zero, and never inside a UTF-8 sequence, so a cut title
// still converts to readable text.
template <size_t N>
void CopyText(char (&field)[N], const char* value) {
    size_t length = std::strlen(value);
    // Example for N = 4: "a" followed by one three-byte sequence is 4 bytes, so length starts at
    // 3. The loop then steps back over the two continuation bytes to 1 and copies only "a".
    if (length > N - 1) {
        length = N - 1;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(field, value, length);
    field[length] = '\0';
}

// SimpleIni reads a header line without "]" as the start of a section whose name runs
// on into the following lines, so the keys below it would be lost; in cg.txt such a
// line is simply ignored and the keys stay in the section before it.
std::string DropUnclosedSectionHeaders(std::string_view text) {
    // The output has the same line endings as the input, minus the dropped headers.
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    // A UTF-8 byte order mark is kept so SimpleIni still recognises it, and it is not read as part
    // of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) {
        result.append(text.substr(0, 3));
        pos = 3;
    }
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        const size_t first = line.find_first_not_of(" \t");
        // A header only counts when "[" is the first non-blank character and no "]" follows on the
        // same line; "[a" is dropped, while "[a]" and "x=[a" stay.
        const bool unclosedHeader = first != std::string_view::npos && line[first] == '[' &&
                                    line.find(']', first) == std::string_view::npos;
        if (!unclosedHeader) result.append(line);
        // For "\r\n" the "\r" is copied here, and the "\n" comes through on the next pass as an
        // empty line, so both characters survive.
        if (end < text.size()) result.push_back(text[end]);
        pos = end + 1;
    }
    return result;
}

}  // namespace

// Both failure messages use the same caption as the other start-up failures.
bool LauncherConfig::LoadIniFromPackage(const char* entryName) {
    std::vector<uint8_t> content;
    if (!ReadPackageEntry(entryName, content)) {
        launcher::ShowMessageBox("读取ini文件失败", "启动失败");
        return false;
    }
    if (!LoadIniFromText({reinterpret_cast<const char*>(content.data()), content.size()})) {
        launcher::ShowMessageBox("装载ini文件失败", "启动失败");
        return false;
    }
    return true;
}

bool LauncherConfig::LoadIniFromText(std::string_view text) {
    // Any document parsed earlier is discarded, so each call starts from an empty document.
    ini_.Reset();
    ini_.SetUnicode(true);
    // The document keeps its own copy of the text.
    const std::string cleaned = DropUnclosedSectionHeaders(text);
    // SimpleIni's error codes are negative, so any non-negative result counts as success.
    return ini_.LoadData(cleaned.data(), cleaned.size()) >= SI_OK;
}

const char* LauncherConfig::GetString(const char* section, const char* key,
                                      const char* defaultValue) const {
    return ini_.GetValue(section, key, defaultValue);
}

int32_t LauncherConfig::GetInt(const char* section, const char* key, int32_t defaultValue) const {
    const char* value = ini_.GetValue(section, key, nullptr);
    if (value == nullptr) return defaultValue;
    // Base 10 only: the packaged files write hex-looking values that must read as 0.
    errno = 0;
    // strtoll stops at the first non-digit, so "12px" gives 12 and text without digits gives 0.
    const long long number = std::strtoll(value, nullptr, 10);
    // Values outside 32 bits are clamped: "99999999999" gives 2147483647.
    if (number > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (number < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

// Only values of 1 or more are true; "0", negative numbers, text and missing keys are false.
bool LauncherConfig::ReadFlag(const char* key) const { return GetInt(kGlobal, key, 0) >= 1; }

bool LauncherConfig::LoadConfig() {
    // The lists are emptied first, so a repeated call does not pile up entries; every scalar field
    // is reassigned from its key or default.
    links.clear();
    menus.clear();
    gamePics.clear();
    gameButtons.clear();
    tips.clear();

    CopyText(gameheader, GetString(kGlobal, "gameheader", ""));
    // Read here but checked only after every scalar is filled, so a failing count still leaves the
    // scalars set.
    const int32_t linkCount = GetInt(kGlobal, "linkCount", 0);
    minGameWidth = GetInt(kGlobal, "minGameWidth", 800);
    minGameHeight = GetInt(kGlobal, "minGameHeight", 600);

    for (size_t i = 0; i < edges.size(); ++i) {
        char key[32];
        // Keys run from edgeImage1 to edgeImage8, matching the array index plus one.
        std::snprintf(key, sizeof key, "edgeImage%zu", i + 1);
        edges[i] = GetInt(kGlobal, key, 9);
    }

    // A negative value wraps to a large unsigned color.
    titleColor = static_cast<uint32_t>(GetInt(kGlobal, "titleColor", 16777215));
    CopyText(title, GetString(kGlobal, "title", ""));
    CopyText(firstUrl, GetString(kGlobal, "firstUrl", ""));
    BoRegedit = ReadFlag("BoRegedit");
    BoLihk = ReadFlag("BoLihk");
    CopyText(notityTitle, GetString(kGlobal, "notityTitle", ""));
    CopyText(notifyCloseTitle, GetString(kGlobal, "notifyCloseTitle", ""));
    CopyText(initname, GetString(kGlobal, "initname", ""));
    CopyText(suffix, GetString(kGlobal, "suffix", "cbp,swf,zip,txt,dat"));
    CopyText(from, GetString(kGlobal, "from", ""));
    CopyText(clearFlashTitle, GetString(kGlobal, "clearFlashTitle", ""));
    CopyText(clearFlashMsg, GetString(kGlobal, "clearFlashMsg", ""));
    CopyText(closeMsg, GetString(kGlobal, "closeMsg", ""));
    CopyText(versionUrl, GetString(kGlobal, "versionUrl", ""));
    CopyText(exeUrl, GetString(kGlobal, "exeUrl", ""));
    CopyText(ipEchoUrl, GetString(kGlobal, "ipEchoUrl", ""));
    CopyText(server, GetString(kGlobal, "server", ""));
    CopyText(version, GetString(kGlobal, "version", ""));
    CopyText(spid, GetString(kGlobal, "spid", "kdvn_rox"));
    CopyText(hashkey, GetString(kGlobal, "hashkey", "hashkey.txt"));
    CopyText(hashdicttxt, GetString(kGlobal, "hashdicttxt", "hashdict.txt"));
    CopyText(hashdictzip, GetString(kGlobal, "hashdictzip", "hashdict.zip"));
    BoPlaySwf = ReadFlag("BoPlaySwf");
    CopyText(swf, GetString(kGlobal, "swf", "GameFrame.dat"));

    // A plain byte copy: the key is checked by its length in bytes.
    const char* key = GetString(kGlobal, "aesKey", "PlumTreeOrchard7");
    // At most 31 bytes are copied, so a longer key is cut and then fails the length check.
    std::strncpy(aesKey, key, sizeof aesKey - 1);
    aesKey[sizeof aesKey - 1] = '\0';
    // The check counts bytes, so only a 16-byte key passes. An early return leaves every field
    // read after this point with its previous value.
    if (std::strlen(aesKey) != kAesKeyLength) {
        launcher::ShowMessageBox("len error", "load fail");
        return false;
    }

    port = GetInt(kGlobal, "port", 80);
    const int32_t menuCount = GetInt(kGlobal, "menuCount", 0);
    CopyText(logintexts, GetString(kGlobal, "logintexts", ""));
    loginTextX = GetInt(kGlobal, "loginTextX", 0);
    loginTextY = GetInt(kGlobal, "loginTextY", 0);
    logx = GetInt(kGlobal, "logx", 0);
    logy = GetInt(kGlobal, "logy", 0);
    titlex = GetInt(kGlobal, "titlex", 0);
    titley = GetInt(kGlobal, "titley", 0);
    connectPort = GetInt(kGlobal, "connectPort", 0);

    // Always adds exactly five entries, empty where a key is missing.
    for (int i = 1; i <= 5; ++i) {
        char tipKey[16];
        std::snprintf(tipKey, sizeof tipKey, "tipmsg%d", i);
        tips.emplace_back(GetString(kGlobal, tipKey, ""));
    }

    // The scalars and tips are already filled at this point; only the lists stay empty on failure.
    if (linkCount < 1) return false;

    // Menus, pictures and buttons are read only after links succeed. Counts of 0 or below give
    // empty lists.
    ReadLinks(linkCount);
    ReadMenus(menuCount);
    ReadGamePics(GetInt(kGlobal, "picCount", 0));
    ReadGameButtons(GetInt(kGlobal, "gameButtonCount", 0));
    return true;
}

void LauncherConfig::ReadLinks(int32_t count) {
    // Sections are numbered from link1 to linkN; a section that is missing still adds an entry
    // with default values.
    for (int32_t n = 1; n <= count; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "link%d", n);
        LinkInfo link;
        // A missing url becomes "_blank"; a long one is cut to the field's size.
        CopyText(link.url, GetString(section, "url", "_blank"));
        link.x = GetInt(section, "x", 0);
        link.y = GetInt(section, "y", 0);
        link.width = GetInt(section, "width", 0);
        link.height = GetInt(section, "height", 0);
        link.type = GetInt(section, "type", 0);
        links.push_back(link);
    }
}

void LauncherConfig::ReadMenus(int32_t count) {
    for (int32_t n = 1; n <= count; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "menu%d", n);
        MenuInfo menu;
        CopyText(menu.title, GetString(section, "title", ""));
        menu.type = GetInt(section, "type", 0);
        menus.push_back(menu);
    }
}

void LauncherConfig::ReadGamePics(int32_t count) {
    for (int32_t n = 1; n <= count; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "gamePic%d", n);
        GamePicInfo pic;
        pic.x = GetInt(section, "x", 0);
        pic.y = GetInt(section, "y", 0);
        pic.width = GetInt(section, "width", 0);
        pic.height = GetInt(section, "height", 0);
        pic.interval = GetInt(section, "interval", 0);
        pic.count = GetInt(section, "count", 0);
        gamePics.push_back(pic);
    }
}

void LauncherConfig::ReadGameButtons(int32_t count) {
    for (int32_t n = 1; n <= count; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "gamebutton%d", n);
        GameButtonInfo button;
        button.x = GetInt(section, "x", 0);
        button.y = GetInt(section, "y", 0);
        button.type = GetInt(section, "type", 0);
        button.image = GetInt(section, "image", 0);
        // The color defaults to 16777215, the same default as titleColor.
        button.color = static_cast<uint32_t>(GetInt(section, "color", 16777215));
        CopyText(button.title, GetString(section, "title", ""));
        CopyText(button.url, GetString(section, "url", ""));
        gameButtons.push_back(button);
    }
}
