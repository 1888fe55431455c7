// The game window under a window manager: full screen really covers the screen, the
// borders resize through the window manager down to the minimum size, and the
// caption buttons act on the real desktop. Keys and clicks come from xdotool.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "GameWindowFixture.h"
#include "LauncherTestSupport.h"
#include "desktop/TestXSession.h"
#include "game/CShockwaveFlash.h"
#include "platform/GlobalHotKey.h"
#include "platform/TrayIcon.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/controls/SkinButton.h"

namespace {

using launcher::CGameDialog;
using namespace gametest;

constexpr int kDesktopTimeoutMs = 10000;

CSkinButton* ButtonOfType(const CGameDialog& dialog, int type) {
    for (CSkinButton* button : dialog.CaptionButtons())
        if (button->ButtonType() == type) return button;
    return nullptr;
}

void Xdotool(const QStringList& arguments) {
    EXPECT_TRUE(desktoptest::Xdotool(arguments)) << arguments.join(' ').toStdString();
}

// The atoms of the window's _NET_WM_STATE, as the desktop sees them.
QString WindowState(WId window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    if (!xprop.waitForFinished(10000)) return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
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
    testsupport::ScriptedMessageBoxes boxes;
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
            [&] { return WindowState(dialog->winId()).contains("_NET_WM_STATE_FULLSCREEN"); },
            kDesktopTimeoutMs));
        EXPECT_EQ(dialog->FlashControl()->Window()->geometry(), QRect(QPoint(0, 0), screen.size()));

        dialog->LeaveFullScreen();
        EXPECT_TRUE(WaitForGeometry(normal));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !WindowState(dialog->winId()).contains("_NET_WM_STATE_FULLSCREEN"); },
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
            [&] { return WindowState(dialog->winId()).contains("_NET_WM_STATE_HIDDEN"); },
            kDesktopTimeoutMs));
        dialog->OnJsCallClient({"9"});
        EXPECT_TRUE(dialog->TaskbarFlashing());
        // Restored as the taskbar restores it: the window asks the desktop to show it.
        dialog->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->TaskbarFlashing(); }, kDesktopTimeoutMs))
            << WindowState(dialog->winId()).toStdString() << " qt state "
            << int(dialog->windowState());
        EXPECT_FALSE(dialog->MinimizedByButton());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDesktop, CloseButtonClickedAsksFirst) {
    boxes.Script({launcher::kIdCancel, launcher::kIdOk});
    const int result = RunModal([&] {
        CSkinButton* close = ButtonOfType(*dialog, 5);
        ASSERT_NE(close, nullptr);
        ClickAt(close->mapToGlobal(close->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Boxes().size() == 1; }, kDesktopTimeoutMs));
        EXPECT_TRUE(dialog->isVisible());
        ClickAt(close->mapToGlobal(close->rect().center()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kDesktopTimeoutMs));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "Leave the game?");
}

}  // namespace

namespace {

QPoint DockedIconCentre() {
    QRect rect;
    if (!QTest::qWaitFor([&] { return !(rect = desktoptest::DockedTrayIconRect()).isEmpty(); },
                         kDesktopTimeoutMs))
        return {};
    return rect.center();
}

TEST_F(GameDesktop, BossKeyHidesAndShowsAndTheTrayIconStays) {
    RunModal([&] {
        ASSERT_NE(dialog->BossKey(), nullptr);
        ASSERT_TRUE(dialog->BossKey()->IsRegistered());
        ASSERT_TRUE(desktoptest::PressKey("Home"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kDesktopTimeoutMs));
        EXPECT_TRUE(dialog->HiddenToTray());
        EXPECT_TRUE(launcher::CTrayIcon::Instance().IsAdded());
        EXPECT_EQ(launcher::CTrayIcon::Instance().Tip(), "Game tray");

        ASSERT_TRUE(desktoptest::PressKey("Home"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kDesktopTimeoutMs));
        EXPECT_FALSE(dialog->HiddenToTray());
        EXPECT_TRUE(launcher::CTrayIcon::Instance().IsAdded());
        launcher::CTrayIcon::Instance().Remove();
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDesktop, TrayClickShowsAndDismissedMenuRemovesTheIcon) {
    RunModal([&] {
        // The normal size keeps the notification area (top right) uncovered.
        dialog->Restore();
        // Hidden by the caption button of type 8's command.
        dialog->OnCommand(188);
        ASSERT_FALSE(dialog->isVisible());
        const QPoint icon = DockedIconCentre();
        ASSERT_FALSE(icon.isNull());
        ASSERT_TRUE(desktoptest::ClickAt(icon, 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kDesktopTimeoutMs));
        EXPECT_FALSE(dialog->HiddenToTray());

        // Right click: the one-item menu; dismissed, the icon goes and the window stays.
        // The menu runs its own loop: a timer looks for it and dismisses it.
        QStringList items;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QMenu* menu = dialog->TrayMenu();
            if (!menu || !menu->isVisible()) return;
            watcher.stop();
            for (QAction* action : menu->actions()) items << action->text();
            EXPECT_TRUE(desktoptest::PressKey("Escape"));
        });
        watcher.start();
        ASSERT_TRUE(desktoptest::ClickAt(icon, 3));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !launcher::CTrayIcon::Instance().IsAdded(); },
                                    kDesktopTimeoutMs));
        EXPECT_EQ(items, QStringList{"Quit the game"});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(boxes.Boxes().empty());
        dialog->done(QDialog::Accepted);
    });
}

}  // namespace
