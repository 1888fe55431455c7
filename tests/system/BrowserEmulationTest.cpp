// The browser emulation value from the engine's version, its messages, and the
// store failures that end the program.
#include "system/BrowserEmulation.h"
#include "system/SystemTestSupport.h"
#include "system/UserStore.h"

namespace launcher {
namespace {

using systemtest::TempHome;
using systemtest::WriteText;
namespace fs = std::filesystem;

using BrowserEmulation = TempHome;

// Each version maps to the value stored under the program's name, or to nothing. Versions 8, 9 and
// 10 each get their own value, and 11 or anything above, such as 102, gets the highest. Version 7,
// "0", an empty text and text not starting with a digit store nothing.
TEST_F(BrowserEmulation, VersionsGiveTheTableValues) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"9.11.9600", "9000"}, {"11.0", "10001"},        {"7.0", std::nullopt},
        {"8.0.7600", "8000"},  {"10.0.9200", "10000"},   {"102.0.5005.177", "10001"},
        {"", std::nullopt},    {"beta 9", std::nullopt}, {"0", std::nullopt},
    };
    for (const auto& [version, stored] : cases) {
        // Clearing the store each round stops a value written by an earlier case from satisfying a
        // case that expects nothing.
        fs::remove_all(paths.StoreFolder());
        const EmulationResult result = SetBrowserEmulation("Launcher", version, paths);
        EXPECT_EQ(result, stored ? EmulationResult::kWritten : EmulationResult::kNothingToWrite)
            << version;
        EXPECT_EQ(CUserStore(paths.StoreFolder()).Read(kEmulationSection, "Launcher"), stored)
            << version;
    }
    // Too old or unreadable version text is passed over silently: none of these cases brings up a
    // message.
    EXPECT_TRUE(shown.empty());
}

TEST_F(BrowserEmulation, UnknownVersionIsReportedAndStartUpGoesOn) {
    EXPECT_EQ(SetBrowserEmulation("Launcher", std::nullopt, paths),
              EmulationResult::kNothingToWrite);
    // A version that could not be found at all is reported, yet the result still lets start-up go
    // on, and the store folder is never even created.
    EXPECT_EQ(shown, (std::vector<std::string>{"无法判断IE版本信息 | Error"}));
    EXPECT_FALSE(fs::exists(paths.StoreFolder()));
}

TEST_F(BrowserEmulation, StoreFailuresEndTheProgram) {
    struct Case {
        const char* name;
        void (*breakStore)(const IntegrationPaths&);
        const char* message;
    };
    const Case cases[] = {
        {"store folder cannot be made",
         [](const IntegrationPaths& p) { WriteText(p.StoreFolder(), "a file"); },
         "Failed to open registry! | Error"},
        {"store file cannot be written",
         [](const IntegrationPaths& p) { fs::create_directories(p.StoreFolder() / "store.ini"); },
         "Write the registry failed! | Error"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty configuration home and no recorded messages, so only the
        // one break it makes applies.
        fs::remove_all(paths.configHome);
        shown.clear();
        c.breakStore(paths);
        EXPECT_EQ(SetBrowserEmulation("Launcher", "11.0", paths), EmulationResult::kEndProcess)
            << c.name;
        EXPECT_EQ(shown, (std::vector<std::string>{c.message})) << c.name;
    }
}

// Leading blanks are skipped, and text starting with any other non-digit gives 0, which is why
// "beta 9" stores nothing above.
TEST(BrowserEmulationValue, LeadingNumber) {
    EXPECT_EQ(LeadingVersionNumber("9.11.9600"), 9);
    EXPECT_EQ(LeadingVersionNumber("  11"), 11);
    EXPECT_EQ(LeadingVersionNumber("x11"), 0);
}

}  // namespace
}  // namespace launcher
