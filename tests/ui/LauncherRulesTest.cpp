/*
 * Checks the launcher's pure rules on fixed inputs. These cover picture names, which link types
 * are buttons, how a navigation address yields a game address, the close caption fallback, and the
 * key and tray tables.
 */
#include <gtest/gtest.h>

#include "ui/launcher/LauncherRules.h"

using namespace launcher;

TEST(LauncherRules, PictureNamesFollowLinkNumber) {
    EXPECT_EQ(NormalPictureName(1), "config/1_n.png");
    EXPECT_EQ(PressedPictureName(6), "config/6_d.png");
    EXPECT_TRUE(IsButtonLink(1));
    EXPECT_TRUE(IsButtonLink(3));
    EXPECT_FALSE(IsButtonLink(0));
    EXPECT_FALSE(IsButtonLink(4));
    EXPECT_FALSE(IsButtonLink(5));
}

TEST(LauncherRules, GameAddressFromNavigation) {
    const std::string header = "client://loadgame|";
    struct Case {
        std::string url;
        std::optional<std::string> expected;
    };
    // A header at the start is stripped, so the header alone yields an empty address, which is not
    // the same as nullopt. A header anywhere else gives back the whole address, and no header
    // gives nullopt.
    const Case cases[] = {
        {"client://loadgame|http://127.0.0.1:8/game?u=1", "http://127.0.0.1:8/game?u=1"},
        {"client://loadgame|", ""},
        {"http://site/?next=client://loadgame|x", "http://site/?next=client://loadgame|x"},
        {"http://site/news.html", std::nullopt},
        {"CLIENT://loadgame|x", std::nullopt},  // the header matches case-sensitively
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameAddressFromNavigation(c.url, header), c.expected) << c.url;
    // With an empty header, even an arbitrary address yields nullopt.
    EXPECT_EQ(GameAddressFromNavigation("anything", ""), std::nullopt);
}

TEST(LauncherRules, CloseCaptionFallsBackToExecutableName) {
    EXPECT_EQ(CloseCaption("游戏", "Launcher"), "游戏");
    EXPECT_EQ(CloseCaption("", "Launcher"), "Launcher");
}

TEST(LauncherRules, KeyTable) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool text;
        KeyAction expected;
    };
    // The text flag changes the answer: Shift+A with text stays default typing, while Shift+Tab
    // without text is consumed.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true, KeyAction::kNoDialogKey},
        {Qt::Key_Enter, Qt::KeypadModifier, true, KeyAction::kNoDialogKey},
        {Qt::Key_Escape, Qt::NoModifier, true, KeyAction::kNoDialogKey},
        {Qt::Key_F5, Qt::NoModifier, false, KeyAction::kReload},
        {Qt::Key_F1, Qt::NoModifier, false, KeyAction::kConsume},
        {Qt::Key_F12, Qt::NoModifier, false, KeyAction::kConsume},
        {Qt::Key_N, Qt::ControlModifier, false, KeyAction::kConsume},
        {Qt::Key_Tab, Qt::ShiftModifier, false, KeyAction::kConsume},
        {Qt::Key_A, Qt::ShiftModifier, true, KeyAction::kDefault},  // a capital in a form
        {Qt::Key_A, Qt::NoModifier, true, KeyAction::kDefault},
        {Qt::Key_Tab, Qt::NoModifier, true, KeyAction::kDefault},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyLauncherKey(c.key, c.modifiers, c.text), c.expected) << std::hex << c.key;
    }
}

TEST(LauncherRules, TrayTable) {
    // The numbers are passed in as the tray reports them. Three of them map to actions, and 512
    // maps to kNone.
    EXPECT_EQ(TrayActionFor(514), TrayAction::kRestore);
    EXPECT_EQ(TrayActionFor(515), TrayAction::kRestore);
    EXPECT_EQ(TrayActionFor(517), TrayAction::kMenu);
    EXPECT_EQ(TrayActionFor(512), TrayAction::kNone);
}
