// The process's tray icon docked in a real notification area (trayer) and clicked
// through the X server.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop/TestXSession.h"
#include "platform/TrayIcon.h"

namespace launcher {
namespace {

// Generous: docking and window-manager round trips slow down a lot on a loaded machine.
constexpr int kWaitMs = 15000;

TEST(TrayIconDesktop, OneIconForTheProcess) {
    EXPECT_EQ(&CTrayIcon::Instance(), &CTrayIcon::Instance());
}

TEST(TrayIconDesktop, DocksAndReportsEachClickKind) {
    CTrayIcon& icon = CTrayIcon::Instance();
    ASSERT_TRUE(CTrayIcon::IsAvailable());
    icon.SetTip(QString(140, u't'));
    ASSERT_TRUE(icon.Add());
    EXPECT_TRUE(icon.IsAdded());
    EXPECT_EQ(icon.Tip().size(), 127);
    const QPoint centre = desktoptest::WaitForDockedTrayIcon();
    ASSERT_FALSE(centre.isNull());

    struct ClickCase {
        const char* name;
        int button;
        int repeat;
        void (CTrayIcon::*signal)();
    };
    const ClickCase cases[] = {
        {"left click", 1, 1, &CTrayIcon::LeftClicked},
        {"double click", 1, 2, &CTrayIcon::DoubleClicked},
        {"right click", 3, 1, &CTrayIcon::RightClicked},
    };
    for (const ClickCase& c : cases) {
        QSignalSpy spy(&icon, c.signal);
        QSignalSpy all(&icon, &CTrayIcon::Activated);
        ASSERT_TRUE(desktoptest::ClickAt(centre, c.button, c.repeat)) << c.name;
        EXPECT_TRUE(spy.count() > 0 || spy.wait(kWaitMs)) << c.name;
        EXPECT_GE(all.count(), 1) << c.name;
    }
    icon.Remove();
    EXPECT_FALSE(icon.IsAdded());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return desktoptest::DockedTrayIconRect().isEmpty(); }, kWaitMs));
}

}  // namespace
}  // namespace launcher
