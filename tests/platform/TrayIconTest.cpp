// The tray icon without a notification area (offscreen): the windows' mouse
// messages, the tip's length limit, and the activation signals.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/GlobalHotKey.h"
#include "platform/TrayIcon.h"

namespace launcher {
namespace {

// Qt's activation reasons are translated into the Windows-style tray mouse messages; any reason
// without its own message maps to kTrayOther.
TEST(TrayIcon, ActivationsMapToTheWindowsMouseMessages) {
    const std::pair<QSystemTrayIcon::ActivationReason, TrayMouseMessage> cases[] = {
        {QSystemTrayIcon::Trigger, kTrayLeftButtonUp},
        {QSystemTrayIcon::DoubleClick, kTrayLeftDoubleClick},
        {QSystemTrayIcon::Context, kTrayRightButtonUp},
        {QSystemTrayIcon::MiddleClick, kTrayMiddleButtonUp},
        {QSystemTrayIcon::Unknown, kTrayOther},
    };
    for (const auto& [reason, message] : cases)
        EXPECT_EQ(TrayMouseMessageFor(reason), message) << reason;
}

// The limit counts UTF-16 units: "游戏" is two units and comes through unchanged, while 200 x's are
// cut to 127.
TEST(TrayIcon, TipKeepsAtMost127Units) {
    EXPECT_EQ(TrayTipText(QStringLiteral("游戏")), QStringLiteral("游戏"));
    EXPECT_EQ(TrayTipText(QString(200, u'x')), QString(127, u'x'));
    // A character outside the basic plane that the limit would cut is dropped whole.
    const QString cut = QString(126, u'x') + QString::fromUcs4(U"😀") + u'y';
    EXPECT_EQ(TrayTipText(cut), QString(126, u'x'));
    // SetTip applies the same limit, so 130 units become 127.
    CTrayIcon::Instance().SetTip(QString(130, u'a'));
    EXPECT_EQ(CTrayIcon::Instance().Tip(), QString(127, u'a'));
}

TEST(TrayIcon, EachActivationRaisesItsSignal) {
    // The icon is a single instance shared by every test, so counts come from spies created here
    // rather than from any earlier state.
    CTrayIcon& icon = CTrayIcon::Instance();
    QSignalSpy left(&icon, &CTrayIcon::LeftClicked);
    QSignalSpy twice(&icon, &CTrayIcon::DoubleClicked);
    QSignalSpy right(&icon, &CTrayIcon::RightClicked);
    QSignalSpy all(&icon, &CTrayIcon::Activated);
    // Three of the four reasons raise their own signal once each, and MiddleClick has none of its
    // own. Activated fires for all four, carrying the mapped message in call order.
    icon.Activate(QSystemTrayIcon::Context);
    icon.Activate(QSystemTrayIcon::DoubleClick);
    icon.Activate(QSystemTrayIcon::Trigger);
    icon.Activate(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(twice.count(), 1);
    EXPECT_EQ(left.count(), 1);
    ASSERT_EQ(all.count(), 4);
    EXPECT_EQ(all[0][0].value<TrayMouseMessage>(), kTrayRightButtonUp);
    EXPECT_EQ(all[3][0].value<TrayMouseMessage>(), kTrayMiddleButtonUp);
}

TEST(TrayIcon, WithoutNotificationAreaAddingReportsFailure) {
    CTrayIcon& icon = CTrayIcon::Instance();
    // The offscreen platform has no notification area, so the icon is unavailable and Add fails.
    EXPECT_FALSE(CTrayIcon::IsAvailable());
    EXPECT_FALSE(icon.Add());
}

TEST(GlobalHotKey, WithoutXServerStaysUnregistered) {
    // Without an X server, constructing the hot key still succeeds but leaves it unregistered.
    CGlobalHotKey key(kKeySymHome);
    EXPECT_FALSE(key.IsRegistered());
}

}  // namespace
}  // namespace launcher
