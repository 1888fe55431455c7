// The game window under a window manager: full screen really covers the screen, the
// borders resize through the window manager down to the minimum size, and the
// caption buttons act on the real desktop. Keys and clicks come from xdotool.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "GameWindowFixture.h"
#include "LauncherTestSupport.h"
#include "VirtualDesktop.h"
#include "game/CShockwaveFlash.h"
#include "ui/controls/SkinButton.h"

namespace {

using desktoptest::VirtualDesktop;
using launcher::CGameDialog;
using namespace gametest;

constexpr int kDesktopTimeoutMs = 10000;

CSkinButton* ButtonOfType(const CGameDialog& dialog, int type) {
    for (CSkinButton* button : dialog.CaptionButtons())
        if (button->ButtonType() == type) return button;
    return nullptr;
}

void Xdotool(const QStringList& arguments) {
    bool ok = false;
    VirtualDesktop::Run("xdotool", arguments, &ok);
    EXPECT_TRUE(ok) << arguments.join(' ').toStdString();
}

// Moves the pointer there and waits until it is there (a move to where the pointer
// already is would never report).
void MoveTo(QPoint screen) {
    if (QCursor::pos() == screen) return;
    Xdotool({"mousemove", "--sync", QString::number(screen.x()), QString::number(screen.y())});
}

void ClickAt(QPoint screen) {
    MoveTo(screen);
    Xdotool({"click", "1"});
}

class GameDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktoptest::UnavailableReason().isEmpty())
            GTEST_SKIP() << desktoptest::UnavailableReason().toStdString();
        ASSERT_TRUE(fixture.Build({}));
        dialog = fixture.MakeDialog();
    }

    int RunModal(const std::function<void()>& scenario) {
        QTimer::singleShot(0, dialog.get(), [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kDesktopTimeoutMs));
            scenario();
            if (dialog->isVisible()) dialog->done(-1);
        });
        return dialog->exec();
    }

    bool WaitForGeometry(const QRect& expected) {
        return QTest::qWaitFor([&] { return dialog->geometry() == expected; }, kDesktopTimeoutMs);
    }

    GameWindowFixture fixture;
    guitest::ScriptedMessageBoxes boxes;
    std::unique_ptr<CGameDialog> dialog;
};

TEST_F(GameDesktop, FullScreenCoversTheWholeScreen) {
    RunModal([&] {
        const QRect screen = dialog->screen()->geometry();
        ASSERT_EQ(screen.size(), QSize(1280, 800));
        dialog->Restore();
        const QRect normal = dialog->RestoreRect();
        ASSERT_TRUE(WaitForGeometry(normal));

        dialog->EnterFullScreen();
        EXPECT_TRUE(WaitForGeometry(screen))
            << dialog->geometry().x() << "," << dialog->geometry().y() << " "
            << dialog->geometry().width() << "x" << dialog->geometry().height();
        // The window manager knows the window as full screen, so it stays above panels.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return VirtualDesktop::WindowState(dialog->winId())
                    .contains("_NET_WM_STATE_FULLSCREEN");
            },
            kDesktopTimeoutMs));
        EXPECT_EQ(dialog->FlashControl()->Window()->geometry(), QRect(QPoint(0, 0), screen.size()));

        dialog->LeaveFullScreen();
        EXPECT_TRUE(WaitForGeometry(normal));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !VirtualDesktop::WindowState(dialog->winId())
                            .contains("_NET_WM_STATE_FULLSCREEN");
            },
            kDesktopTimeoutMs));
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDesktop, RightBorderDragResizesDownToTheMinimum) {
    RunModal([&] {
        dialog->Restore();
        const QRect normal = dialog->RestoreRect();
        ASSERT_TRUE(WaitForGeometry(normal));
        // Press on the right border and drag outwards, then far inwards.
        const QPoint border(normal.right() - 1, normal.center().y());
        MoveTo(border);
        Xdotool({"mousedown", "1"});
        // The window manager takes the drag over once it has the request: the pointer
        // moves on in steps until the window follows.
        bool grew = false;
        for (int step = 1; step <= 20 && !grew; ++step) {
            MoveTo(border + QPoint(10 * step, 0));
            grew = QTest::qWaitFor([&] { return dialog->width() > normal.width(); }, 250);
        }
        EXPECT_TRUE(grew) << dialog->width();
        MoveTo(QPoint(normal.left() + 100, border.y()));
        Xdotool({"mouseup", "1"});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog->width() == dialog->MinTrackSize().width(); }, kDesktopTimeoutMs))
            << dialog->width();
        EXPECT_EQ(dialog->x(), normal.x());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDesktop, MinimiseButtonIconifiesAndRestoreStopsTheFlash) {
    RunModal([&] {
        // The skin's minimise record has no picture; its command is the button's.
        dialog->OnCommand(187);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return VirtualDesktop::WindowState(dialog->winId())
                    .contains("_NET_WM_STATE_HIDDEN");
            },
            kDesktopTimeoutMs));
        dialog->OnJsCallClient({"9"});
        EXPECT_TRUE(dialog->TaskbarFlashing());
        // Restored as the taskbar restores it: the window asks the desktop to show it.
        dialog->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->TaskbarFlashing(); }, kDesktopTimeoutMs))
            << VirtualDesktop::WindowState(dialog->winId()).toStdString() << " qt state "
            << int(dialog->windowState());
        EXPECT_FALSE(dialog->MinimizedByButton());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDesktop, CloseButtonClickedAsksFirst) {
    boxes.answers = {launcher::kIdCancel, launcher::kIdOk};
    const int result = RunModal([&] {
        CSkinButton* close = ButtonOfType(*dialog, 5);
        ASSERT_NE(close, nullptr);
        ClickAt(close->mapToGlobal(close->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() == 1; }, kDesktopTimeoutMs));
        EXPECT_TRUE(dialog->isVisible());
        ClickAt(close->mapToGlobal(close->rect().center()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kDesktopTimeoutMs));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Leave the game?");
}

}  // namespace
