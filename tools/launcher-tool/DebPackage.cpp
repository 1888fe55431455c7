#include "DebPackage.h"

#include <cctype>
#include <cstring>

namespace debpackage {
namespace {

bool IsLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Reads four bytes starting at at, most significant first; the caller must ensure at+3 is inside
// bytes.
std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

}  // namespace

// For example, "g" fails as too short, "-x" fails on its first character, "Game" fails on upper
// case, and "my-game2" passes.
bool IsValidPackageName(std::string_view name) {
    if (name.size() < 2 || !IsLowerAlnum(name.front())) return false;
    for (char c : name)
        if (!IsLowerAlnum(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// For example, "1.0~rc1" passes, "v1" fails on the first digit, and "1.0-" fails on the last
// check. A colon is refused, so no epoch can be given. Characters are cast to unsigned char before
// isdigit and isalnum.
bool IsValidVersion(std::string_view version) {
    if (version.empty() || !std::isdigit(static_cast<unsigned char>(version.front()))) return false;
    for (char c : version)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(".+~-", c)) return false;
    return version.back() != '-';
}

// Rejects any control byte, newline and tab included, and DEL. Bytes of 0x80 and above pass, so
// UTF-8 text is allowed.
bool IsSingleLineText(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string InstalledExecutable(const std::string& name) { return "/opt/" + name + "/" + name; }

// Depends is left out when empty. The continuation lines of Description start with a space, as the
// control format requires.
std::string ControlFile(const GamePackage& p) {
    std::string text = "Package: " + p.name + "\nVersion: " + p.version +
                       "\nArchitecture: " + p.architecture + "\nMaintainer: " + p.maintainer +
                       "\nInstalled-Size: " + std::to_string(p.installedKiB) + "\n";
    if (!p.depends.empty()) text += "Depends: " + p.depends + "\n";
    text += "Section: games\nPriority: optional\n";
    text += "Description: " + p.displayName + " (game launcher)\n";
    text += " The launcher of " + p.displayName +
            ": it shows the game's news and links,\n"
            " keeps the game's files up to date and starts the game. It is started\n"
            " from the applications menu.\n";
    return text;
}

std::string DesktopEntry(const GamePackage& p) {
    std::string text = "[Desktop Entry]\nType=Application\nName=" + p.displayName +
                       "\nComment=Start " + p.displayName +
                       "\nExec=" + InstalledExecutable(p.name) + "\n";
    if (p.hasIcon) text += "Icon=" + p.name + "\n";
    text += "Terminal=false\nCategories=Game;\n";
    return text;
}

std::string CopyrightFile(const GamePackage& p, std::time_t when) {
    std::tm utc{};
    // gmtime_r takes the year in UTC, so the result does not depend on the local time zone.
    gmtime_r(&when, &utc);
    return p.displayName + " is packaged by its operator.\n\nCopyright (C) " +
           std::to_string(utc.tm_year + 1900) + " " + p.maintainer +
           ", for the game's pictures and configuration\ncarried inside /opt/" + p.name +
           ".\n\n"
           "The launcher carries the Ruffle SWF engine, licensed under the MIT license or\n"
           "the Apache License 2.0, at your option; see /usr/share/common-licenses/Apache-2.0.\n";
}

std::string ChangeLog(const GamePackage& p, std::time_t when) {
    char date[64] = "";
    std::tm utc{};
    gmtime_r(&when, &utc);
    // The date is rendered in UTC with a fixed +0000 offset, in the form the changelog trailer
    // line uses; 64 bytes hold it.
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return p.name + " (" + p.version + ") unstable; urgency=medium\n\n  * Release " + p.version +
           " of " + p.displayName + ".\n\n -- " + p.maintainer + "  " + date + "\n";
}

std::string LintianOverrides(const GamePackage& p) {
    // A game from its operator, outside the distribution, belongs in /opt.
    return p.name + ": dir-or-file-in-opt\n";
}

std::optional<std::string> ElfArchitecture(const std::vector<std::uint8_t>& head) {
    if (head.size() < 20 || std::memcmp(head.data(),
                                        "\x7f"
                                        "ELF",
                                        4) != 0)
        return std::nullopt;
    // ELF byte 4 gives the class, where 2 means 64-bit, and byte 5 gives the byte order, where 1
    // means little-endian. The machine field at bytes 18 and 19 is read in that order. Two cases
    // accept only 64-bit files; the other mapped cases ignore the class.
    const bool is64 = head[4] == 2;
    const bool little = head[5] == 1;
    const unsigned machine = little ? head[18] | head[19] << 8 : head[18] << 8 | head[19];
    switch (machine) {
        case 0x3e:
            return is64 ? std::optional<std::string>("amd64") : std::nullopt;
        case 0x03:
            return std::string("i386");
        case 0xb7:
            return std::string("arm64");
        case 0x28:
            return std::string("armhf");
        case 0xf3:
            return is64 ? std::optional<std::string>("riscv64") : std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(
    const std::vector<std::uint8_t>& head) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // IHDR must follow the signature and its length field, so its name sits at byte 12. The width
    // and height are big-endian at bytes 16 and 20.
    if (head.size() < 24 || std::memcmp(head.data(), kSignature, 8) != 0 ||
        std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return std::make_pair(BigEndian32(head, 16), BigEndian32(head, 20));
}

}  // namespace debpackage
