/*
 * Table-driven checks of the pure start-up rules: which window opens and with what game address,
 * whether any argument counts, where the cache folder goes, and how a CDN address is normalised.
 */
#include <gtest/gtest.h>

#include <QString>

#include "app/AppStartRules.h"

using namespace launcher;

TEST(AppStartRules, WindowChoice) {
    struct Case {
        std::string firstUrl;
        std::vector<std::string> arguments;
        bool playSwf;
        StartWindow window;
        std::string address;
    };
    const Case cases[] = {
        {"http://g/enter", {}, false, StartWindow::kGame, "http://g/enter"},
        {"http://g/enter", {}, true, StartWindow::kGame, "http://g/enter"},  // the game wins
        {"x", {"http://g/from-args"}, false, StartWindow::kGame, "http://g/from-args"},
        {"x", {"/autorun", "http://g/a"}, false, StartWindow::kGame, "http://g/a"},
        {"x", {"/autorun"}, false, StartWindow::kLauncher, ""},  // a switch is no address
        {"x", {"-v"}, true, StartWindow::kFlashLauncher, ""},
        {"x", {"/home/me/game.txt"}, false, StartWindow::kGame, "/home/me/game.txt"},
        {"", {"http://g/ignored"}, false, StartWindow::kLauncher, ""},  // never consulted
        {"", {}, true, StartWindow::kFlashLauncher, ""},
        {"x", {}, false, StartWindow::kLauncher, ""},
    };
    for (const auto& c : cases) {
        const StartChoice choice = ChooseStartWindow(c.firstUrl, c.arguments, c.playSwf);
        EXPECT_EQ(choice.window, c.window) << c.firstUrl;
        EXPECT_EQ(choice.gameAddress, c.address) << c.firstUrl;
    }
}

TEST(AppStartRules, AnyArgumentMeansStartedWithArgument) {
    EXPECT_FALSE(StartedWithArgument({}));
    EXPECT_TRUE(StartedWithArgument({"/autorun"}));
    // Even an empty argument counts as being started with one.
    EXPECT_TRUE(StartedWithArgument({""}));
}

// The result always ends in "/" and appends the subfolder name as given.
TEST(AppStartRules, CacheFolderBesideExecutableOrInHomeWhenOnDesktop) {
    EXPECT_EQ(CacheDirectoryFor("/opt/game", "/home/me/Desktop", "/home/me", "kdvn_rox"),
              u"/opt/game/kdvn_rox/");
    // A trailing slash on the desktop path still counts as the desktop, so the home folder is
    // used.
    EXPECT_EQ(CacheDirectoryFor("/home/me/Desktop", "/home/me/Desktop/", "/home/me", "kdvn_rox"),
              u"/home/me/kdvn_rox/");
    // The desktop match ignores letter case, and a subfolder like "a/b" is kept whole.
    EXPECT_EQ(CacheDirectoryFor("/home/me/DESKTOP", "/home/me/Desktop", "/home/me", "a/b"),
              u"/home/me/a/b/");
    // An empty desktop path never matches, and a non-ASCII folder name passes through unchanged.
    EXPECT_EQ(CacheDirectoryFor("/opt/game", "", "/home/me", "游戏"), u"/opt/game/游戏/");
}

// An unwritable executable folder sends the cache to the user cache folder, except on the desktop,
// where home wins.
TEST(AppStartRules, CacheFolderMovesToTheUserCacheWhenTheExecutableFolderIsReadOnly) {
    const struct {
        const char* exeFolder;
        bool writable;
        const char* expected;
    } cases[] = {
        {"/opt/game", false, "/home/me/.cache/kdvn_rox/"},
        {"/opt/game", true, "/opt/game/kdvn_rox/"},
        // On the desktop the home folder is used whether or not the desktop is writable.
        {"/home/me/Desktop", false, "/home/me/kdvn_rox/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheDirectoryFor(c.exeFolder, "/home/me/Desktop", "/home/me", "kdvn_rox",
                                    c.writable, "/home/me/.cache"),
                  QString(c.expected).toStdU16String())
            << c.exeFolder << " writable " << c.writable;

    // An absolute cache path is used as is; an empty or relative one falls back to the home folder
    // plus "/.cache".
    EXPECT_EQ(UserCacheDirectory("/var/cache/me", "/home/me"), "/var/cache/me");
    EXPECT_EQ(UserCacheDirectory("", "/home/me"), "/home/me/.cache");
    EXPECT_EQ(UserCacheDirectory("relative/cache", "/home/me"), "/home/me/.cache");
}

// A trailing backslash becomes "/", a missing slash is added, and input shorter than two
// characters is rejected.
TEST(AppStartRules, CdnAddressNormalisation) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"http://cdn/res", "http://cdn/res/"},
        {"http://cdn/res/", "http://cdn/res/"},
        {"http://cdn/res\\", "http://cdn/res/"},
        {"ab", "ab/"},
        {"a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseCdnAddress(c.in), c.out) << c.in;
    // Long input is cut to 259 bytes and still ends in "/".
    const auto longAddress = NormaliseCdnAddress(std::string(400, 'a'));
    ASSERT_TRUE(longAddress);
    // 400 bytes are cut to 259, and the added "/" makes 260.
    EXPECT_EQ(longAddress->size(), 260u);
    EXPECT_EQ(longAddress->back(), '/');
}
