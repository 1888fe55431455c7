// White is see-through and click-through: the demo launcher movie in the movie
// launcher over a window that logs its clicks, clicked by xdotool on a real X
// server as a player clicks.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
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
using flashtest::WaitUntil;

// The demo launcher movie centres its panel on the stage; on a 1280 x 800 screen its
// buttons are 300 x 50 and centred at x 640, y 250 ("News", link 1), 320, 390, 460
// ("Quit") and 530.
const QPoint kNewsButton(640, 250);
const QPoint kQuitButton(640, 460);
const QPoint kWhitePoint(120, 700);

class ClickLog : public QWidget {
public:
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        presses << event->globalPosition().toPoint();
    }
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
        flashtest::ReadFileBytes(QStringLiteral(LAUNCHER_DEMO_MOVIE_DIR "/LauncherMovie.swf"));
    ASSERT_FALSE(movie.isEmpty()) << "demo launcher movie missing";
    guitest::PackagedConfig package;
    ASSERT_TRUE(flashtest::LoadLauncherPackage(package, movie));
    flashtest::OpenedLinks opened;

    ClickLog below;
    below.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    below.setGeometry(0, 0, 1280, 800);
    below.show();
    ASSERT_TRUE(WaitUntil([&] { return below.isVisible(); }, kEventMs));

    CFlashDialog dialog(package.config, {});
    QTimer::singleShot(0, &dialog, [&] {
        // The cut-out follows what the movie has drawn: its buttons inside, the
        // white around them outside.
        const bool drawn = WaitUntil(
            [&] {
                return dialog.SeeThrough() && dialog.SeeThrough()->Shape().contains(kNewsButton) &&
                       dialog.SeeThrough()->Shape().contains(kQuitButton);
            },
            kMovieStartMs);
        EXPECT_TRUE(drawn) << "the launcher movie never drew its buttons";
        if (!drawn) return dialog.done(-1);
        EXPECT_FALSE(dialog.SeeThrough()->Shape().contains(kWhitePoint));

        EXPECT_TRUE(ClickAt(kWhitePoint));
        EXPECT_TRUE(WaitUntil([&] { return below.presses.contains(kWhitePoint); }, kEventMs))
            << "a click on white did not reach the window below";

        EXPECT_TRUE(ClickAt(kNewsButton));
        EXPECT_TRUE(WaitUntil([&] { return !opened.urls.isEmpty(); }, kEventMs))
            << "a click on the News button did not reach the movie";
        EXPECT_EQ(opened.urls, QStringList({flashtest::kLinkUrls[0]}));

        // Escape belongs to the movie: the dialog must still be there for Quit,
        // which ends it with OK where Escape would have cancelled it.
        EXPECT_TRUE(Xdotool({"key", "Escape"}));
        EXPECT_TRUE(ClickAt(kQuitButton));
        if (!WaitUntil([&] { return !dialog.isVisible(); }, kEventMs)) dialog.done(-1);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(below.presses.contains(kNewsButton));
    EXPECT_FALSE(below.presses.contains(kQuitButton));
}

}  // namespace
