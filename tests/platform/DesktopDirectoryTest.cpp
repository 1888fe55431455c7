// The desktop folder by the XDG rules, with the environment and files made explicit.
#include <map>

#include <gtest/gtest.h>

#include "platform/DesktopDirectory.h"

namespace launcher {
namespace {

// env and files hold the variables and file contents the resolver sees for one case; expected is
// the path it must return.
struct DesktopCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;
    const char* expected;
};

TEST(DesktopDirectory, FollowsTheXdgRules) {
    // The cases show the order: a non-empty XDG_DESKTOP_DIR wins, then the user-dirs.dirs file
    // under XDG_CONFIG_HOME or HOME/.config with $HOME expanded, trailing slashes dropped and
    // escaped quotes unescaped, and otherwise HOME/Desktop when the file is missing or its value
    // is relative.
    const DesktopCase cases[] = {
        {"variable wins",
         {{"XDG_DESKTOP_DIR", "/data/desk"}, {"HOME", "/home/u"}},
         {{"/home/u/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Other\"\n"}},
         "/data/desk"},
        {"user dirs under home",
         {{"HOME", "/home/u"}},
         {{"/home/u/.config/user-dirs.dirs",
           "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"}},
         "/home/u/桌面"},
        {"user dirs absolute",
         {{"HOME", "/home/u"}},
         {{"/home/u/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk/\"\n"}},
         "/srv/desk"},
        {"config home moved",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}},
         {{"/cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/D\"\n"}},
         "/home/u/D"},
        {"desktop is home",
         {{"HOME", "/home/u"}},
         {{"/home/u/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n"}},
         "/home/u"},
        {"escaped quote",
         {{"HOME", "/home/u"}},
         {{"/home/u/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n"}},
         "/home/u/My \"Desk\""},
        {"relative value ignored",
         {{"HOME", "/home/u"}},
         {{"/home/u/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"Desk\"\n"}},
         "/home/u/Desktop"},
        {"no file", {{"HOME", "/home/u"}}, {}, "/home/u/Desktop"},
        {"empty variable ignored",
         {{"XDG_DESKTOP_DIR", ""}, {"HOME", "/home/u"}},
         {},
         "/home/u/Desktop"},
    };
    for (const DesktopCase& c : cases) {
        // An unset variable gives nullopt, so it stays distinct from a variable set to an empty
        // string.
        const EnvironmentLookup env = [&](const char* name) -> std::optional<std::string> {
            auto found = c.env.find(name);
            if (found == c.env.end()) return std::nullopt;
            return found->second;
        };
        const FileReader reader =
            [&](const std::filesystem::path& path) -> std::optional<std::string> {
            // Files are found by exact path string, so the resolver must build the path exactly as
            // the keys spell it.
            auto found = c.files.find(path.string());
            if (found == c.files.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(ResolveDesktopDirectory(env, reader), std::filesystem::path(c.expected))
            << c.name;
    }
}

TEST(DesktopDirectory, ReadsTheRealEnvironment) {
    ::setenv("XDG_DESKTOP_DIR", "/tmp/launcher-test-desktop", 1);
    // Only the variable is set here, so the result comes from the variable alone and is unset
    // again right after.
    EXPECT_EQ(DesktopDirectory(), std::filesystem::path("/tmp/launcher-test-desktop"));
    ::unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
}  // namespace launcher
