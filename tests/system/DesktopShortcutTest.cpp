// The desktop shortcut in a temporary home: made once, named after initname, found
// under any name, never made for a program lying on the desktop.
#include <sys/stat.h>

#include "system/DesktopEntry.h"
#include "system/DesktopShortcut.h"
#include "system/SystemTestSupport.h"

namespace launcher {
namespace {

using systemtest::ReadText;
using systemtest::TempHome;
using systemtest::WriteText;
namespace fs = std::filesystem;

using DesktopShortcut = TempHome;

std::vector<fs::path> DesktopEntries(const fs::path& desktop) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(desktop)) found.push_back(entry.path());
    return found;
}

TEST_F(DesktopShortcut, MadeOnceNamedAfterInitnameAndLaunchable) {
    struct Case {
        const char* initname;
        const char* file;
    };
    const Case cases[] = {{"", "Launcher.desktop"}, {"我的游戏 2", "我的游戏 2.desktop"}};
    for (const Case& c : cases) {
        fs::remove_all(paths.desktop);
        fs::create_directories(paths.desktop);
        EXPECT_TRUE(RunShortcutStep(paths, true, c.initname)) << c.initname;
        EXPECT_EQ(DesktopEntries(paths.desktop), (std::vector<fs::path>{paths.desktop / c.file}));
        const fs::path link = paths.desktop / c.file;
        EXPECT_EQ(ResolveShortcutTarget(link), paths.executable.string());
        EXPECT_EQ(DesktopEntryValue(ReadText(link), "Exec"),
                  "\"" + paths.executable.string() + "\"");
        EXPECT_NE(fs::status(link).permissions() & fs::perms::owner_exec, fs::perms::none);
        // A second start finds it and makes no other.
        EXPECT_FALSE(RunShortcutStep(paths, true, c.initname));
        EXPECT_EQ(DesktopEntries(paths.desktop).size(), 1u);
    }
}

TEST_F(DesktopShortcut, StartUpStepConditions) {
    EXPECT_FALSE(RunShortcutStep(paths, false, ""));  // shortcuts not wanted
    EXPECT_TRUE(DesktopEntries(paths.desktop).empty());

    // An entry under another name that runs the program stops a new one.
    WriteText(paths.desktop / "Play.desktop",
              ApplicationEntryText("Play", paths.executable.string(), {}));
    EXPECT_FALSE(RunShortcutStep(paths, true, ""));
    EXPECT_EQ(DesktopEntries(paths.desktop).size(), 1u);

    // One that runs a program whose path differs only in letter case does not.
    fs::remove(paths.desktop / "Play.desktop");
    std::string upper = paths.executable.string();
    upper.back() = 'R';
    WriteText(paths.desktop / "Other.desktop", ApplicationEntryText("Other", upper, {}));
    EXPECT_TRUE(RunShortcutStep(paths, true, ""));
    EXPECT_EQ(DesktopEntries(paths.desktop).size(), 2u);
}

TEST_F(DesktopShortcut, ProgramOnTheDesktopNeverGetsOne) {
    PlaceProgram(paths.desktop / "Launcher");
    EXPECT_FALSE(RunShortcutStep(paths, true, "Game"));
    EXPECT_EQ(DesktopEntries(paths.desktop), (std::vector<fs::path>{paths.executable}));
}

TEST_F(DesktopShortcut, ResolvingUnusableFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"missing.desktop", nullptr},
        {"empty.desktop", ""},
        {"link.desktop", "[Desktop Entry]\nType=Link\nURL=http://example.org\n"},
        {"binary.desktop",
         "\x7f"
         "ELF\x01\x02"},
    };
    for (const auto& [name, text] : cases) {
        if (text) WriteText(paths.desktop / name, text);
        EXPECT_EQ(ResolveShortcutTarget(paths.desktop / name), std::nullopt) << name;
    }
    EXPECT_FALSE(FindDesktopShortcut(paths.executable, paths.desktop));
    EXPECT_FALSE(FindDesktopShortcut(paths.executable, paths.home / "no desktop"));
}

TEST_F(DesktopShortcut, AFailedWriteLeavesNoFileBehind) {
    // The desktop folder is read-only for the program's user... root ignores modes,
    // so the desktop is made a file instead: nothing can be created in it.
    fs::remove_all(paths.desktop);
    WriteText(paths.desktop, "not a folder");
    EXPECT_FALSE(CreateDesktopShortcut(paths.executable, paths.desktop / "Launcher.desktop"));
    EXPECT_EQ(ReadText(paths.desktop), "not a folder");
}

}  // namespace
}  // namespace launcher
