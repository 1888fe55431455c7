// The tray icon record: the windows' mouse messages and the tip's length limit.
#include <QMenu>

#include <gtest/gtest.h>

#include "platform/TrayIcon.h"

namespace launcher {
namespace {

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

TEST(TrayIcon, TipKeepsAtMost127Units) {
    EXPECT_EQ(TrayTipText(QStringLiteral("游戏")), QStringLiteral("游戏"));
    EXPECT_EQ(TrayTipText(QString(200, u'x')), QString(127, u'x'));
    // A character outside the basic plane that the limit would cut is dropped whole.
    const QString cut = QString(126, u'x') + QString::fromUcs4(U"😀") + u'y';
    EXPECT_EQ(TrayTipText(cut), QString(126, u'x'));
}

TEST(TrayIcon, ActivationReachesTheHandler) {
    CTrayIcon icon;
    icon.SetTip(QString(130, u'a'));
    EXPECT_EQ(icon.Tip(), QString(127, u'a'));
    std::vector<TrayMouseMessage> seen;
    icon.SetActivationHandler([&](TrayMouseMessage message) { seen.push_back(message); });
    emit icon.Native()->activated(QSystemTrayIcon::Context);
    emit icon.Native()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(seen, (std::vector<TrayMouseMessage>{kTrayRightButtonUp, kTrayLeftDoubleClick}));
    icon.Add();
    EXPECT_TRUE(icon.IsAdded());
    icon.Remove();
    EXPECT_FALSE(icon.IsAdded());
}

}  // namespace
}  // namespace launcher
