// Drawing attention to a window: the window manager marks it as demanding attention.
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "desktop/TestXSession.h"
#include "platform/DesktopServices.h"

namespace launcher {
namespace {

constexpr const char* kDemandsAttention = "_NET_WM_STATE_DEMANDS_ATTENTION";

TEST(FlashWindow, MarksAnInactiveWindowAsDemandingAttention) {
    QWidget game;
    game.resize(200, 100);
    game.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&game));
    // Another window takes the focus: a window the user is looking at needs no alert.
    QWidget other;
    other.resize(200, 100);
    other.move(300, 300);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(desktoptest::WindowHasState(game.winId(), kDemandsAttention));

    FlashWindow(&game);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return desktoptest::WindowHasState(game.winId(), kDemandsAttention); }, 5000));
    FlashWindow(nullptr);  // no window: nothing to do, and no crash
}

}  // namespace
}  // namespace launcher
