#pragma once
// The parts of a game's Debian package as text: what `launcher-tool deb` writes into
// the package. Plain functions, so the rules can be checked without building one.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace debpackage {

struct GamePackage {
    std::string name;         // the Debian package name, also the folder under /opt
    std::string version;      // a Debian version
    std::string displayName;  // the menu entry's name
    std::string architecture;
    std::string maintainer;  // "Name <address>"
    std::string depends;     // a Depends field value; may be empty
    bool hasIcon = false;
    std::uint64_t installedKiB = 0;
};

// Lower-case letters, digits, "+", "-", "." ; at least two characters, starting with
// a letter or digit.
bool IsValidPackageName(std::string_view name);
// Starts with a digit; letters, digits and ".+~-" after it (no epoch: the tool makes
// first releases of a game, not replacements of a distribution's packages).
bool IsValidVersion(std::string_view version);
// Printable text on one line; a desktop entry's or a control field's value.
bool IsSingleLineText(std::string_view text);

// Where the launcher lies once installed: /opt/NAME/NAME.
std::string InstalledExecutable(const std::string& name);

std::string ControlFile(const GamePackage& package);
std::string DesktopEntry(const GamePackage& package);
std::string CopyrightFile(const GamePackage& package, std::time_t when);
// The package's change log (Debian's format), for the given time.
std::string ChangeLog(const GamePackage& package, std::time_t when);
// The tags lintian is told to accept: a game installed under /opt on purpose.
std::string LintianOverrides(const GamePackage& package);

// The Debian architecture of an ELF executable's header, or nothing for an unknown
// machine or a file that is no ELF.
std::optional<std::string> ElfArchitecture(const std::vector<std::uint8_t>& head);

// Width and height of a PNG file, or nothing when it is no PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(
    const std::vector<std::uint8_t>& head);

}  // namespace debpackage
