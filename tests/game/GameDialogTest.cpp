// The game window offscreen with a real skin: its start-up state, display states,
// caption band, frame loading and commands. The Flash control runs on the real SWF
// engine (without a movie here; GameMovieTest plays one).
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "GameWindowFixture.h"
#include "LauncherTestSupport.h"
#include "game/CShockwaveFlash.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/controls/SkinButton.h"

namespace {

using launcher::CGameDialog;
using namespace gametest;

// Returns the caption button of the given type, or nullptr; the tests dereference the result
// directly, so they only ask for types the skin has.
CSkinButton* ButtonOfType(const CGameDialog& dialog, int type) {
    for (CSkinButton* button : dialog.CaptionButtons())
        if (button->ButtonType() == type) return button;
    return nullptr;
}

// Runs the dialog modally; the scenario runs inside its loop and must end it. A
// scenario that does not is ended with -1 so the test fails instead of hanging.
int RunModal(CGameDialog& dialog, const std::function<void()>& scenario) {
    // Queued with zero delay, so the scenario starts only after exec has entered the dialog's
    // loop.
    QTimer::singleShot(0, &dialog, [&] {
        scenario();
        if (dialog.isVisible()) dialog.done(-1);
    });
    return dialog.exec();
}

// Sends a move event straight to target with the held buttons and modifiers given; the global
// position is derived with mapToGlobal, so local and global points agree.
void SendMove(QWidget& target, QPoint local, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers) {
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(target.mapToGlobal(local)),
                     Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(&target, &move);
}

class GameDialog : public ::testing::Test {
protected:
    // The dialog is made only after the fixture has built the skin.
    void Build(const GameSkinOptions& options = {}) {
        ASSERT_TRUE(fixture.Build(options));
        dialog = fixture.MakeDialog();
    }
    GameWindowFixture fixture;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<CGameDialog> dialog;
};

TEST_F(GameDialog, StartsMaximisedOnTheWorkAreaWithItsFrameAndButtons) {
    Build();
    RunModal(*dialog, [&] {
        ASSERT_TRUE(dialog->Initialized());
        const QRect work = dialog->WorkArea();
        EXPECT_TRUE(dialog->IsMaximized());
        EXPECT_EQ(dialog->geometry(), work);
        EXPECT_EQ(dialog->windowTitle(), "Game V1.01");
        EXPECT_EQ(dialog->MinTrackSize(), QSize(800, 600));
        EXPECT_EQ(dialog->TitleFont().weight(), QFont::Bold);
        EXPECT_FALSE(dialog->AutorunEnabled());

        // The record without a picture is left out; the others keep record order.
        ASSERT_EQ(dialog->CaptionButtons().size(), 6u);
        // Expected types in record order; each button's ControlId is 180 plus its type, for
        // example 185 for type 5.
        const int types[] = {5, 6, 10, 11, 13, 12};
        for (std::size_t i = 0; i < 6; ++i) {
            CSkinButton* button = dialog->CaptionButtons()[i];
            EXPECT_EQ(button->ButtonType(), types[i]);
            EXPECT_EQ(button->ControlId(), 180 + types[i]);
        }
        // Maximised, type 6 is hidden and type 10 shown; the restore test shows the pair swapping
        // with the window state.
        EXPECT_FALSE(ButtonOfType(*dialog, 6)->isVisible());
        EXPECT_TRUE(ButtonOfType(*dialog, 10)->isVisible());
        EXPECT_FALSE(ButtonOfType(*dialog, 13)->isVisible());
        EXPECT_EQ(QString::fromStdU16String(ButtonOfType(*dialog, 12)->LinkUrl()),
                  "http://a/?x=1&y=2");
        EXPECT_TRUE(ButtonOfType(*dialog, 13)->LinkUrl().empty());
        // Flush with the right edge when maximised.
        EXPECT_EQ(ButtonOfType(*dialog, 5)->geometry(), QRect(work.width() - 28, 2, 28, 20));
        // The Flash control fills everything below the 27-pixel caption band.
        EXPECT_EQ(dialog->FlashControl()->Window()->geometry(),
                  QRect(0, 27, work.width(), work.height() - 27));
        EXPECT_EQ(dialog->Logo()->geometry(), QRect(8, 2, 24, 20));

        // Only the top edge is drawn, stretched over the whole width, with the title.
        const QImage shot = dialog->grab().toImage();
        // kTopEdgeColor at the middle and at the corner shows the top edge stretched across the
        // width; the title is searched for in a 60-pixel-wide strip from kTitleX down to the
        // band's end.
        EXPECT_EQ(shot.pixelColor(work.width() / 2, 26), kTopEdgeColor);
        EXPECT_EQ(shot.pixelColor(0, 0), kTopEdgeColor);
        bool titleDrawn = false;
        for (int y = kTitleY; y < 27 && !titleDrawn; ++y)
            for (int x = kTitleX; x < kTitleX + 60 && !titleDrawn; ++x)
                titleDrawn = shot.pixelColor(x, y) == kTitleColor;
        EXPECT_TRUE(titleDrawn);
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, RestoreMaximiseAndFullScreenKeepTheirRectangles) {
    Build();
    RunModal(*dialog, [&] {
        const QRect work = dialog->WorkArea();
        // The first Restore centres the minimum size in the work area.
        dialog->Restore();
        // For example, a 1920 x 1040 work area gives (560, 220, 800, 600): (1920 - 800) / 2 = 560
        // and (1040 - 600) / 2 = 220.
        const QRect centred((work.width() - 800) / 2, (work.height() - 600) / 2, 800, 600);
        EXPECT_EQ(dialog->geometry(), centred);
        EXPECT_FALSE(dialog->IsMaximized());
        // Restored, the control is inset 3 pixels at the left, right and bottom below the 27-pixel
        // band: 800 - 6 = 794 wide and 600 - 27 - 3 = 570 high.
        EXPECT_EQ(dialog->FlashControl()->Window()->geometry(), QRect(3, 27, 794, 570));
        // Restored, the close button sits 3 pixels in from the right edge, at x = 800 - 28 - 3 =
        // 769.
        EXPECT_EQ(ButtonOfType(*dialog, 5)->geometry(), QRect(800 - 28 - 3, 2, 28, 20));
        EXPECT_TRUE(ButtonOfType(*dialog, 6)->isVisible());
        EXPECT_FALSE(ButtonOfType(*dialog, 10)->isVisible());
        const QImage shot = dialog->grab().toImage();
        // Out of the maximised state the frame's corner pictures are drawn, not only the top edge.
        EXPECT_EQ(shot.pixelColor(0, 0), kTopLeftColor);
        EXPECT_EQ(shot.pixelColor(799, 599), kBottomRightColor);

        // Maximise remembers the normal rectangle of that moment.
        dialog->move(10, 12);
        dialog->Maximize();
        EXPECT_EQ(dialog->geometry(), work);
        dialog->Restore();
        EXPECT_EQ(dialog->geometry(), QRect(10, 12, 800, 600));

        // Full screen from the normal state and back.
        dialog->EnterFullScreen();
        EXPECT_TRUE(dialog->IsFullScreenState());
        EXPECT_TRUE(dialog->windowState() & Qt::WindowFullScreen);
        const QSize screen = dialog->screen()->geometry().size();
        EXPECT_EQ(dialog->FlashControl()->Window()->geometry(), QRect(QPoint(0, 0), screen));
        for (CSkinButton* button : dialog->CaptionButtons()) EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(dialog->Logo()->isVisible());
        // The size reaches the screen's size only after the window system has handled the state
        // change, so the test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->geometry().size() == screen; }, 5000));

        dialog->LeaveFullScreen();
        EXPECT_FALSE(dialog->IsFullScreenState());
        EXPECT_FALSE(dialog->windowState() & Qt::WindowFullScreen);
        // Leaving full screen returns to the rectangle held before entering it, here the normal
        // one at (10, 12).
        EXPECT_EQ(dialog->geometry(), QRect(10, 12, 800, 600));
        EXPECT_FALSE(dialog->IsMaximized());
        // Every button comes back, the hidden link button too; the 6/10 pair follows
        // the state.
        for (int type : {5, 6, 11, 12, 13}) EXPECT_TRUE(ButtonOfType(*dialog, type)->isVisible());
        EXPECT_FALSE(ButtonOfType(*dialog, 10)->isVisible());
        EXPECT_TRUE(dialog->Logo()->isVisible());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, MinimumWiderThanTheWorkAreaStopsAtTheWorkArea) {
    GameSkinOptions wide;
    // A minimum width wider than any screen is clamped to the work area's width, while the height
    // stays at 600.
    wide.minGameWidth = 20000;
    Build(wide);
    RunModal(*dialog, [&] {
        EXPECT_EQ(dialog->MinTrackSize(), QSize(dialog->WorkArea().width(), 600));
        EXPECT_EQ(dialog->minimumSize(), QSize(dialog->WorkArea().width(), 600));
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, CaptionBandMovesAndDoubleClickSwitchesSizes) {
    Build();
    RunModal(*dialog, [&] {
        dialog->Restore();
        const QPoint start = dialog->pos();
        // A move with no button held sets the drag's starting point; a following move with the
        // left button held shifts the window by the difference, here (30, 5).
        SendMove(*dialog, {100, 10}, Qt::NoButton, Qt::NoModifier);
        // Ctrl held: the band does not move the window.
        SendMove(*dialog, {130, 15}, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(dialog->pos(), start);
        SendMove(*dialog, {100, 10}, Qt::NoButton, Qt::NoModifier);
        SendMove(*dialog, {130, 15}, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 5));
        // Below the band nothing moves.
        SendMove(*dialog, {100, 100}, Qt::NoButton, Qt::NoModifier);
        SendMove(*dialog, {140, 120}, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 5));

        // A double-click below the band changes nothing; in the band it maximises and
        // then restores.
        QTest::mouseDClick(dialog.get(), Qt::LeftButton, {}, QPoint(300, 200));
        EXPECT_FALSE(dialog->IsMaximized());
        QTest::mouseDClick(dialog.get(), Qt::LeftButton, {}, QPoint(300, 10));
        EXPECT_TRUE(dialog->IsMaximized());
        QTest::mouseDClick(dialog.get(), Qt::LeftButton, {}, QPoint(300, 10));
        EXPECT_FALSE(dialog->IsMaximized());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, EnterAndEscapeDoNotCloseTheWindow) {
    Build();
    RunModal(*dialog, [&] {
        // Neither key may close the dialog or raise a message box.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(boxes.Boxes().empty());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, GameFrameThatDoesNotDecryptIsReported) {
    Build();
    RunModal(*dialog, [&] {
        const std::string cache = fixture.app->CacheDir();
        // Missing and empty files fail without a message.
        EXPECT_FALSE(dialog->LoadGameFrame(cache + "missing.dat", kFrameKey));
        QFile empty(QString::fromStdString(cache + "empty.dat"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        EXPECT_FALSE(dialog->LoadGameFrame(cache + "empty.dat", kFrameKey));
        EXPECT_TRUE(boxes.Boxes().empty());

        QFile frame(QString::fromStdString(cache + "frame.dat"));
        ASSERT_TRUE(frame.open(QIODevice::WriteOnly));
        frame.write(QByteArray(64, 'x'));
        frame.close();
        // A file with content and a key it cannot be decrypted with produces exactly one message
        // box, with the text checked below.
        EXPECT_FALSE(dialog->LoadGameFrame(cache + "frame.dat", "short key"));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "load game main engineer error");
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, CloseAsksAndOnlyOkEndsTheGame) {
    Build();  // no initname: the caption is the executable's name
    // Answers are used in order: the close button's box gets Cancel, so the window stays; the
    // desktop close's box gets OK, which ends the game.
    boxes.Script({launcher::kIdCancel, launcher::kIdOk});
    const int result = RunModal(*dialog, [&] {
        QTest::mouseClick(ButtonOfType(*dialog, 5), Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Leave the game?");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Launcher");
        EXPECT_EQ(boxes.Boxes()[0].flags, 0x3101u);
        EXPECT_TRUE(dialog->isVisible());
        // The desktop's close goes the same way.
        dialog->close();
        EXPECT_EQ(boxes.Boxes().size(), 2u);
    });
    // The scenario never calls done, so Accepted here comes from the OK answer to the second box.
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(GameDialog, SettingsMenuUnderTheSettingsButton) {
    Build();
    {
        // The inner braces close the file before MakeDialog reads it, so AutoBoot=1 shows up as
        // AutorunEnabled.
        QFile settings(QString::fromStdString(fixture.app->settingsFile.string()));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Setup]\nAutoBoot=1\n");
    }
    dialog = fixture.MakeDialog();
    RunModal(*dialog, [&] {
        EXPECT_TRUE(dialog->AutorunEnabled());
        CSkinButton* settings = ButtonOfType(*dialog, 11);
        QStringList texts;
        bool checked = false;
        QPoint shownAt;
        // Queued before the click because the menu is inspected and driven from this call while
        // the click opens it.
        QTimer::singleShot(0, [&] {
            QMenu* menu = dialog->SettingsMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            shownAt = menu->pos();
            for (QAction* action : menu->actions()) texts << action->text();
            // value(2) gives null when there are fewer than three actions, so the check never
            // reads past the list.
            checked = menu->actions().value(2) && menu->actions()[2]->isChecked();
            // Choose the third item as a player does.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(settings, Qt::LeftButton);
        EXPECT_EQ(texts, QStringList({"Relogin", "Version1.01", "Start with the session"}));
        EXPECT_TRUE(checked);
        // Below the button's lower-left corner; a menu that would leave the screen on
        // the right is shifted left.
        const QPoint corner = settings->mapToGlobal(QPoint(0, settings->height() + 1));
        EXPECT_EQ(shownAt.y(), corner.y());
        EXPECT_LE(shownAt.x(), corner.x());
        // Choosing the checked "Start with the session" item turns autorun off, which shows up as
        // a single autorun call with false.
        EXPECT_EQ(fixture.app->autorunCalls, std::vector<bool>{false});
        EXPECT_FALSE(dialog->AutorunEnabled());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, TaskbarFlashesOnlyAfterTheMinimiseButtonUntilRestored) {
    Build();
    RunModal(*dialog, [&] {
        // Minimised from the taskbar: the movie's request does nothing.
        dialog->showMinimized();
        dialog->OnJsCallClient({"9"});
        EXPECT_FALSE(dialog->TaskbarFlashing());
        dialog->showNormal();

        // Minimising through OnCommand(187) sets MinimizedByButton; only in that state does call 9
        // start the taskbar flash.
        dialog->OnCommand(187);
        EXPECT_TRUE(dialog->MinimizedByButton());
        EXPECT_TRUE(dialog->windowState() & Qt::WindowMinimized);
        dialog->OnJsCallClient({"9"});
        EXPECT_TRUE(dialog->TaskbarFlashing());
        // Restoring the window stops the flash and clears MinimizedByButton.
        dialog->showNormal();
        EXPECT_FALSE(dialog->TaskbarFlashing());
        EXPECT_FALSE(dialog->MinimizedByButton());
        dialog->done(QDialog::Accepted);
    });
}

TEST_F(GameDialog, MovieCommandsOnTheWindow) {
    Build();
    RunModal(*dialog, [&] {
        // Call 4 replaces the type-12 button's link, and each ";" in the text comes back as "&".
        dialog->OnJsCallClient({"4", "http://b/?p=1;q=2"});
        EXPECT_EQ(QString::fromStdU16String(ButtonOfType(*dialog, 12)->LinkUrl()),
                  "http://b/?p=1&q=2");
        // Call 8 sets a link on the hidden type-13 button and shows it.
        dialog->OnJsCallClient({"8", "http://c/"});
        EXPECT_TRUE(ButtonOfType(*dialog, 13)->isVisible());
        EXPECT_EQ(QString::fromStdU16String(ButtonOfType(*dialog, 13)->LinkUrl()), "http://c/");
        // Call 10 with 5 enters full screen; with 4 it leaves full screen and the window ends up
        // maximised.
        dialog->OnJsCallClient({"10", "5"});
        EXPECT_TRUE(dialog->IsFullScreenState());
        dialog->OnJsCallClient({"10", "4"});
        EXPECT_FALSE(dialog->IsFullScreenState());
        EXPECT_TRUE(dialog->IsMaximized());
        EXPECT_EQ(fixture.app->restarts, 0);
        // Call 10 with 1 counts one restart and closes the window, so RunModal's -1 fallback never
        // runs and the checks after the run see one restart and a hidden dialog.
        dialog->OnJsCallClient({"10", "1"});
    });
    EXPECT_EQ(fixture.app->restarts, 1);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
