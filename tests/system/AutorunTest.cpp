// Start with the desktop session in a temporary home: the store's Run value, the
// autostart entry as a desktop reads and runs it, AutoBoot in config.ini.
#include <chrono>
#include <thread>

#include <QProcess>

#include "system/Autorun.h"
#include "system/DesktopEntry.h"
#include "system/SystemTestSupport.h"
#include "system/UserStore.h"

namespace launcher {
namespace {

using systemtest::ReadText;
using systemtest::TempHome;
using systemtest::WriteText;
namespace fs = std::filesystem;

using Autorun = TempHome;

std::optional<std::string> RunValue(const IntegrationPaths& paths) {
    return CUserStore(paths.StoreFolder()).Read(kRunSection, paths.BaseName());
}

TEST_F(Autorun, TogglingOnRegistersEverywhereAndTwiceLeavesNothing) {
    EXPECT_FALSE(ReadAutoBoot(paths));
    EXPECT_TRUE(ToggleAutorun(false, paths));
    EXPECT_TRUE(ReadAutoBoot(paths));
    EXPECT_EQ(RunValue(paths), "\"" + paths.executable.string() + "\" /autorun");
    EXPECT_EQ(paths.AutostartEntry(), paths.configHome / "autostart" / "Launcher.desktop");
    ASSERT_TRUE(fs::exists(paths.AutostartEntry()));
    EXPECT_NE(ReadText(paths.executable.parent_path() / "config.ini").find("AutoBoot=1"),
              std::string::npos);

    EXPECT_FALSE(ToggleAutorun(true, paths));
    EXPECT_FALSE(ReadAutoBoot(paths));
    EXPECT_FALSE(fs::exists(paths.AutostartEntry()));
    EXPECT_EQ(RunValue(paths), std::nullopt);
    const std::string ini = ReadText(paths.executable.parent_path() / "config.ini");
    EXPECT_NE(ini.find("[Setup]"), std::string::npos);
    EXPECT_NE(ini.find("AutoBoot=0"), std::string::npos) << ini;
    // No temporary files left behind by the whole-file writes.
    EXPECT_TRUE(fs::is_empty(paths.configHome / "autostart"));
    for (const auto& entry : fs::directory_iterator(paths.StoreFolder()))
        EXPECT_EQ(entry.path().filename(), "store.ini");
}

TEST_F(Autorun, AutoBootIsReadAsAnInteger) {
    const std::pair<const char*, bool> cases[] = {
        {"[Setup]\nAutoBoot=1\n", true},   {"[Setup]\nAutoBoot=7\n", true},
        {"[setup]\nautoboot=2\n", true},   {"[Setup]\nAutoBoot=0\n", false},
        {"[Setup]\nAutoBoot=-1\n", false}, {"[Setup]\nAutoBoot=yes\n", false},
        {"[Other]\nAutoBoot=1\n", false},  {"", false},
    };
    for (const auto& [text, on] : cases) {
        WriteText(paths.ConfigIni(), text);
        EXPECT_EQ(ReadAutoBoot(paths), on) << text;
    }
}

TEST_F(Autorun, ProgramOnTheDesktopKeepsItsSettingsInTheHomeFolder) {
    PlaceProgram(paths.desktop / "Launcher");
    // The desktop folder may be written with a trailing separator.
    paths.desktop = paths.desktop.string() + "/";
    ASSERT_TRUE(ToggleAutorun(false, paths));
    EXPECT_TRUE(fs::exists(paths.home / "config.ini"));
    EXPECT_FALSE(fs::exists(paths.executable.parent_path() / "config.ini"));
    EXPECT_TRUE(ReadAutoBoot(paths));
}

TEST_F(Autorun, OtherSettingsInConfigIniAreKept) {
    WriteText(paths.ConfigIni(), "[Window]\nWidth=800\n[Setup]\nAutoBoot=0\nLanguage=zh\n");
    ToggleAutorun(false, paths);
    const std::string ini = ReadText(paths.ConfigIni());
    EXPECT_NE(ini.find("Width"), std::string::npos);
    EXPECT_NE(ini.find("Language"), std::string::npos);
    EXPECT_TRUE(ReadAutoBoot(paths));
}

TEST_F(Autorun, FailingStoreAndFilesStillFlipTheState) {
    // The configuration home is a file: neither the store nor the entry can be made.
    WriteText(paths.configHome, "not a folder");
    EXPECT_TRUE(ToggleAutorun(false, paths));
    EXPECT_TRUE(ReadAutoBoot(paths));
    EXPECT_FALSE(ToggleAutorun(true, paths));
    EXPECT_FALSE(ReadAutoBoot(paths));
}

// The desktop's own reader (GLib, through gio) runs the entry: the program must start
// with its path intact and /autorun, whatever the folder's name holds. (GLib checks
// the program before expanding "%%", so a path with "%" is left to the round-trip
// tests of the entry text.)
TEST_F(Autorun, TheDesktopRunsTheAutostartEntryWithTheSwitch) {
    const char* folders[] = {"plain", "with blank", "quote \" and $HOME `x`", "back\\slash",
                             "游戏"};
    for (const char* folder : folders) {
        PlaceProgram(paths.home / folder / "Launcher");
        const fs::path started = root / "started.txt";
        fs::remove(started);
        ASSERT_TRUE(ToggleAutorun(false, paths)) << folder;

        QProcess validate;
        validate.start("desktop-file-validate",
                       {QString::fromStdString(paths.AutostartEntry().string())});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << folder << validate.readAllStandardOutput().data();

        QProcess launch;
        launch.start("gio", {"launch", QString::fromStdString(paths.AutostartEntry().string())});
        ASSERT_TRUE(launch.waitForFinished(10000));
        ASSERT_EQ(launch.exitCode(), 0) << folder << launch.readAllStandardError().data();
        // The program runs detached; wait (bounded) for what it wrote.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ReadText(started).find("/autorun\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadText(started), paths.executable.string() + "\n/autorun\n") << folder;
        EXPECT_FALSE(ToggleAutorun(true, paths));
    }
}

}  // namespace
}  // namespace launcher
