// White is see-through and click-through: the demo launcher movie in the movie
// launcher over a window that logs its clicks, clicked by xdotool on a real X
// server as a player clicks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include "FlashLauncherSupport.h"
#include "game/CFlashDialog.h"
#include "game/CShockwaveFlash.h"
#include "game/WhiteKeyMask.h"
#include "platform/movie/RuffleDirectory.h"

namespace {

using flashtest::kEventMs;
using flashtest::kMovieStartMs;

// The demo launcher movie centres its panel on the stage; on a 1280 x 800 screen its
// buttons are 300 x 50 and centred at x 640, y 250 ("News", link 1), 320, 390, 460
// ("Quit") and 530.
const QPoint kNewsButton(640, 250);
const QPoint kQuitButton(640, 460);
const QPoint kWhitePoint(120, 700);

// The window below belongs to another program, as the desktop does: the modal
// dialog would keep this program's own windows from any click.
class ClickLog {
public:
    ClickLog() {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({"--click-logger"});
        process.start();
    }
    ~ClickLog() {
        process.kill();
        process.waitForFinished(5000);
    }
    // Reads what the logger has printed so far.
    void Read() {
        while (process.canReadLine()) {
            const QStringList words = QString::fromUtf8(process.readLine()).split(' ');
            if (words.value(0).trimmed() == "ready") ready = true;
            if (words.size() == 3 && words[0] == "press")
                presses << QPoint(words[1].toInt(), words[2].trimmed().toInt());
        }
    }
    bool ready = false;
    QList<QPoint> presses;
    QProcess process;
};

bool Xdotool(const QStringList& arguments) { return QProcess::execute("xdotool", arguments) == 0; }

bool ClickAt(const QPoint& point) {
    return Xdotool(
        {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

TEST(SeeThrough, WhitePassesClicksBelowAndColourReachesTheMovie) {
    if (launcher::FindRuffleDirectory().isEmpty()) GTEST_SKIP() << "SWF engine not installed";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool missing";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
    const QByteArray movie =
        ReadFileBytes(QStringLiteral(LAUNCHER_DEMO_MOVIE_DIR "/LauncherMovie.swf"));
    ASSERT_FALSE(movie.isEmpty()) << "demo launcher movie missing";
    guitest::PackagedConfig package;
    ASSERT_TRUE(flashtest::LoadLauncherPackage(package, movie));
    flashtest::OpenedLinks opened;

    ClickLog below;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            below.Read();
            return below.ready;
        },
        kEventMs))
        << "the window below did not show";

    CFlashDialog dialog(package.config, {});
    // The cut-out follows what the movie has drawn: its buttons inside, the white
    // around them outside. It is watched from the dialog's own loop, because the page
    // engine does not start a page from a loop nested inside a timer's handler.
    const auto drawn = [&] {
        return dialog.SeeThrough() && dialog.SeeThrough()->Shape().contains(kNewsButton) &&
               dialog.SeeThrough()->Shape().contains(kQuitButton) &&
               !dialog.SeeThrough()->Shape().contains(kWhitePoint);
    };
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (started || !drawn()) return;
        started = true;
        poll.stop();

        EXPECT_TRUE(ClickAt(kWhitePoint));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                below.Read();
                return below.presses.contains(kWhitePoint);
            },
            kEventMs))
            << "a click on white did not reach the window below";

        EXPECT_TRUE(ClickAt(kNewsButton));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, kEventMs))
            << "a click on the News button did not reach the movie";
        EXPECT_EQ(opened.urls, QStringList({flashtest::kLinkUrls[0]}));

        // Escape belongs to the movie: the dialog must still be there for Quit,
        // which ends it with OK where Escape would have cancelled it.
        EXPECT_TRUE(Xdotool({"key", "Escape"}));
        EXPECT_TRUE(ClickAt(kQuitButton));
        if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, kEventMs)) dialog.done(-1);
    });
    poll.start(100);
    QTimer::singleShot(kMovieStartMs, &dialog, [&] {
        if (!started) dialog.done(-1);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    below.Read();
    EXPECT_TRUE(started) << "the launcher movie never drew its buttons";
    EXPECT_FALSE(below.presses.contains(kNewsButton));
    EXPECT_FALSE(below.presses.contains(kQuitButton));
}

}  // namespace
