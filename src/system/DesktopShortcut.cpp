/*
 * Adds a desktop entry that runs the program, unless the program sits on the desktop, no shortcut
 * is wanted, or an entry running it already exists. RunShortcutStep checks OnDesktop and the
 * wanted flag first. FindDesktopShortcut then resolves each .desktop file through
 * ResolveShortcutTarget, and only when none matches does CreateDesktopShortcut write a new entry
 * at DesktopShortcutPath.
 */
#include "system/DesktopShortcut.h"

#include <fstream>

#include "system/AtomicFile.h"
#include "system/DesktopEntry.h"

namespace launcher {

namespace {

constexpr const char* kEntrySuffix = ".desktop";
// Desktop entries are small; anything larger is not one worth reading.
constexpr std::streamsize kMaxEntryBytes = 64 * 1024;

}  // namespace

std::filesystem::path DesktopShortcutPath(const std::filesystem::path& desktop,
                                          const std::string& initname,
                                          const std::string& exeBaseName) {
    // An empty initname falls back to the executable's stem, so initname "" with exeBaseName
    // "Launcher" gives <desktop>/Launcher.desktop.
    return desktop / ((initname.empty() ? exeBaseName : initname) + kEntrySuffix);
}

bool CreateDesktopShortcut(const std::filesystem::path& target, const std::filesystem::path& link) {
    using std::filesystem::perms;
    // The entry's name is the link file's stem, which is the same text DesktopShortcutPath chose
    // for the file name.
    const std::string text = ApplicationEntryText(link.stem().string(), target.string(), {});
    return WriteFileWhole(link, text,
                          perms::owner_all | perms::group_read | perms::group_exec |
                              perms::others_read | perms::others_exec);
}

std::optional<std::string> ResolveShortcutTarget(const std::filesystem::path& link) {
    std::ifstream file(link, std::ios::binary);
    if (!file) return std::nullopt;
    // Reads at most kMaxEntryBytes into a buffer made ready in advance, then trims it to the bytes
    // actually read, so a longer file is parsed only up to that cut.
    std::string text(static_cast<size_t>(kMaxEntryBytes), '\0');
    file.read(text.data(), kMaxEntryBytes);
    text.resize(static_cast<size_t>(file.gcount()));
    return ExecProgram(text);
}

bool FindDesktopShortcut(const std::filesystem::path& executable,
                         const std::filesystem::path& desktop) {
    std::error_code error;
    std::filesystem::directory_iterator entries(desktop, error);
    // A missing or unreadable desktop folder counts as having no shortcut, so RunShortcutStep goes
    // on and tries to create one.
    if (error) return false;
    int examined = 0;
    for (const auto& entry : entries) {
        if (entry.path().extension() != kEntrySuffix) continue;
        // The counter is checked before each entry is resolved, so at most kMaxShortcutsExamined
        // .desktop files are opened; files with other extensions do not count.
        if (examined++ == kMaxShortcutsExamined) break;
        const auto target = ResolveShortcutTarget(entry.path());
        if (target && *target == executable.string()) return true;
    }
    return false;
}

bool RunShortcutStep(const IntegrationPaths& paths, bool wanted, const std::string& initname) {
    if (paths.OnDesktop() || !wanted) return false;
    if (FindDesktopShortcut(paths.executable, paths.desktop)) return false;
    return CreateDesktopShortcut(paths.executable,
                                 DesktopShortcutPath(paths.desktop, initname, paths.BaseName()));
}

}  // namespace launcher
