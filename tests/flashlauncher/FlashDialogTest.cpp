// The movie launcher on the real SWF engine (offscreen): a test movie packed as
// config/launcher.swf makes the launcher movie's calls, and the dialog runs
// through exec() as start-up runs it.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "FlashLauncherSupport.h"
#include "game/CFlashDialog.h"
#include "game/CShockwaveFlash.h"
#include "platform/LogSetup.h"
#include "platform/movie/RuffleDirectory.h"

namespace {

using flashtest::kEventMs;
using flashtest::kMovieStartMs;

// Builds the invocation the launcher movie would make, with verb and name as its two string
// arguments, as in ("call", "quit").
QString ClientCall(const QString& verb, const QString& name) {
    return "<invoke name=\"ClientCallJs\" returntype=\"xml\"><arguments><string>" + verb +
           "</string><string>" + name + "</string></arguments></invoke>";
}

class FlashDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (launcher::FindRuffleDirectory().isEmpty()) GTEST_SKIP() << "SWF engine not installed";
        // Static, so the log is attached once for the whole process however many tests run.
        static const bool logAttached = launcher::AttachLogFromEnvironment();
        (void)logAttached;
        const QByteArray movie =
            ReadFileBytes(QStringLiteral(LAUNCHER_TEST_MOVIE_DIR "/ClientMovie.swf"));
        ASSERT_FALSE(movie.isEmpty()) << "test movie missing";
        ASSERT_TRUE(flashtest::LoadLauncherPackage(package, movie));
    }

    // Runs the dialog modally; script runs inside its loop once the movie has
    // registered its functions. The wait for that is the dialog's own loop: the page
    // engine does not start a page from a loop nested inside a timer's handler.
    int Run(CFlashDialog& dialog, const std::function<void()>& script) {
        bool started = false;
        // The dialog is the connection's context, so the handler goes away with the dialog.
        QObject::connect(dialog.FlashControl(), &CShockwaveFlash::FlashCall, &dialog,
                         [&](const QString& request) {
                             // Only the first report that contains ready starts the script.
                             if (started || !request.contains("<string>ready</string>")) return;
                             started = true;
                             // A zero-delay timer runs the script from the dialog's loop after the
                             // signal handler has returned, rather than inside the handler.
                             QTimer::singleShot(0, &dialog, [&] {
                                 script();
                                 // A script that failed to end the dialog must not hang.
                                 if (dialog.isVisible()) dialog.done(-1);
                             });
                         });
        // Ends the dialog with -1 if no ready report arrived in time; once the script has started
        // it does nothing.
        QTimer::singleShot(kMovieStartMs, &dialog, [&] {
            if (!started) dialog.done(-1);
        });
        // Blocks in the dialog's own loop until done is called; the script and the timeout both
        // run inside that loop.
        const int result = dialog.exec();
        EXPECT_TRUE(started) << "the launcher movie never started ("
                             << dialog.FlashControl()->Runtime()->RuntimeName().toStdString()
                             << ")";
        return result;
    }

    void Call(CFlashDialog& dialog, const QString& verb, const QString& name) {
        dialog.FlashControl()->CallFunction(ClientCall(verb, name));
    }

    guitest::PackagedConfig package;
    // Collects, in order, the link addresses the dialog opens.
    flashtest::OpenedLinks opened;
};

TEST_F(FlashDialogTest, LinksByNumberAndQuitEndsWithOkClosingTheOwner) {
    QWidget owner;
    owner.show();
    // The owner is the dialog's parent and must be hidden by the time a quit ends the dialog.
    CFlashDialog dialog(package.config, {}, &owner);
    const int result = Run(dialog, [&] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The dialog fills the primary screen from its top-left corner, and the movie's window
        // fills the dialog.
        EXPECT_EQ(dialog.geometry(), QRect(QPoint(0, 0), screen.size()));
        EXPECT_EQ(dialog.windowTitle(), flashtest::kTitle);
        EXPECT_EQ(dialog.FlashControl()->Window()->geometry(), dialog.rect());
        EXPECT_EQ(dialog.FlashControl()->ControlId(), CFlashDialog::kControlId);

        // Names that ask for nothing, then two that open links: only the latter
        // leave a trace, in order.
        for (const char* name : {"!0", "!9", "!", "Quit", "!2", "!3"}) Call(dialog, "call", name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.urls.size() >= 2; }, kEventMs));
        // "!2" and "!3" open the second and third configured links; "!0", "!9", "!" and "Quit"
        // open nothing and leave the dialog shown.
        EXPECT_EQ(opened.urls, QStringList({flashtest::kLinkUrls[1], flashtest::kLinkUrls[2]}));
        EXPECT_TRUE(dialog.isVisible());

        Call(dialog, "call", "minimal");
        // "minimal" minimizes the dialog; it is restored before the next step.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isMinimized(); }, kEventMs));
        dialog.showNormal();

        Call(dialog, "call", "quit");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kEventMs));
    });
    // A call named quit ends the dialog with Accepted.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(owner.isVisible()) << "the owner is closed before the dialog ends";
}

TEST_F(FlashDialogTest, FsCommandQuitEndsWithCancelAndOtherCommandsDoNothing) {
    CFlashDialog dialog(package.config, {});
    const int result = Run(dialog, [&] {
        // Neither "start" nor the capitalised "Quit" may end the dialog; only the lowercase quit
        // does.
        Call(dialog, "fscommand", "start");
        Call(dialog, "fscommand", "Quit");
        Call(dialog, "fscommand", "quit");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kEventMs));
    });
    // The fscommand quit ends with Rejected, unlike the call of the same name.
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(FlashDialogTest, EndStopsTheMovieAndShowsTheLauncherAfterTheDialogEnded) {
    bool launcherShown = false;
    bool dialogVisibleThen = true;
    bool moviePlayingThen = true;
    // Declared before the dialog is made so the callback can reach it; the callback records the
    // state at the moment it runs.
    std::unique_ptr<CFlashDialog> dialog;
    dialog = std::make_unique<CFlashDialog>(package.config, [&] {
        launcherShown = true;
        dialogVisibleThen = dialog->isVisible();
        moviePlayingThen = dialog->FlashControl()->IsPlaying();
    });
    const int result = Run(*dialog, [&] {
        EXPECT_TRUE(dialog->FlashControl()->IsPlaying());
        Call(*dialog, "call", "end");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kEventMs));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(launcherShown);
    // The callback ran after the dialog was hidden and after the movie had stopped.
    EXPECT_FALSE(dialogVisibleThen);
    EXPECT_FALSE(moviePlayingThen);
}

// An empty package still yields a dialog sized to the screen.
TEST(FlashDialogWithoutMovie, StillOpensScreenSizedAndEmpty) {
    guitest::PackagedConfig package;
    ASSERT_TRUE(flashtest::LoadLauncherPackage(package, {}));
    CFlashDialog dialog(package.config, {});
    QRect shown;
    // Reads the geometry from inside exec, then ends with 7, which exec must return.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.geometry();
        dialog.done(7);
    });
    EXPECT_EQ(dialog.exec(), 7);
    EXPECT_EQ(shown, QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size()));
    // With no movie, nothing plays.
    EXPECT_FALSE(dialog.FlashControl()->IsPlaying());
}

}  // namespace

namespace {

// Records what reaches a widget inside the dialog, as the movie's input widget would.
class InputProbe : public QWidget {
public:
    using QWidget::QWidget;
    QStringList seen;

protected:
    // Press and release record their button; any button other than right counts as left.
    void mousePressEvent(QMouseEvent* e) override { seen << Name("press", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { seen << Name("release", e); }
    // Moves are recorded without a button.
    void mouseMoveEvent(QMouseEvent*) override { seen << "move"; }

private:
    static QString Name(const char* what, QMouseEvent* e) {
        return QString(what) + (e->button() == Qt::RightButton ? "-right" : "-left");
    }
};

TEST(FlashDialogInput, RightPressAndDragsNeverReachTheMovie) {
    guitest::PackagedConfig package;
    ASSERT_TRUE(flashtest::LoadLauncherPackage(package, {}));
    CFlashDialog dialog(package.config, {});
    // A child of the dialog, which owns it; it covers the top-left 100 x 100 pixels, point (10,
    // 10) included.
    auto* probe = new InputProbe(&dialog);
    // Tracking lets moves with no button held reach the probe.
    probe->setMouseTracking(true);
    probe->setGeometry(0, 0, 100, 100);
    QStringList seen;
    QTimer::singleShot(0, &dialog, [&] {
        const QPointF at(10, 10);
        const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, probe->mapToGlobal(at), button, held, Qt::NoModifier);
            // sendEvent delivers each event synchronously through the application, so all steps
            // have been handled when the list is copied.
            QApplication::sendEvent(probe, &event);
        };
        const struct {
            QEvent::Type type;
            Qt::MouseButton button;
            Qt::MouseButtons held;
        } steps[] = {
            {QEvent::MouseMove, Qt::NoButton, Qt::NoButton},
            {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton},
            {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton},
            {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
            {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton},
            {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton},
            {QEvent::MouseMove, Qt::NoButton, Qt::NoButton},
        };
        for (const auto& step : steps) send(step.type, step.button, step.held);
        seen = probe->seen;
        dialog.done(0);
    });
    dialog.exec();
    // Of the eight steps, the right press and both moves with the left button held are dropped;
    // the first and last plain moves, the right release and the left press and release get
    // through.
    EXPECT_EQ(seen, QStringList({"move", "release-right", "press-left", "release-left", "move"}));
}

}  // namespace
