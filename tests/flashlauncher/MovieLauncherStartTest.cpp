// Start-up with BoPlaySwf: the application's own factory runs the movie launcher,
// and the movie's "end" hands over to the skinned launcher window once the movie
// dialog has ended.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "FlashLauncherSupport.h"
#include "app/AppUpdater.h"
#include "app/LauncherApp.h"
#include "game/CFlashDialog.h"
#include "game/CShockwaveFlash.h"
#include "platform/movie/RuffleDirectory.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/launcher/LauncherLayerDlg.h"

namespace {

namespace fs = std::filesystem;

// Builds a single-colour ARGB image of the given size, used for the skin's background and button
// pictures.
QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(MovieLauncherStart, TheMoviesEndOpensTheLauncherWindowAfterTheMovieEnded) {
    // Without the SWF engine no movie can play, so the test is skipped rather than failed.
    if (launcher::FindRuffleDirectory().isEmpty()) GTEST_SKIP() << "SWF engine not installed";
    const QByteArray movie =
        ReadFileBytes(QStringLiteral(LAUNCHER_TEST_MOVIE_DIR "/ClientMovie.swf"));
    ASSERT_FALSE(movie.isEmpty());
    QTemporaryDir root;
    const fs::path dir = fs::path(root.path().toStdString());
    fs::create_directories(dir / "game");
    const fs::path exe = dir / "game" / "Launcher";
    // BoPlaySwf=1 sends start-up through the movie launcher; the link and the main and button
    // pictures are what the skinned launcher window needs afterwards.
    const std::map<std::string, QByteArray> skin{
        {"config/cg.txt",
         guitest::MakeConfigText({"BoPlaySwf=1", "spid=cache", "aesKey=0123456789abcdef"},
                                 {{1, 10, 10, 10, 10, "http://links.test/one"}})},
        {"config/main1.png", guitest::PngBytes(Solid(120, 80, QColor(1, 2, 3)))},
        {"config/1_n.png", guitest::PngBytes(Solid(10, 10, Qt::red))},
        {"config/1_d.png", guitest::PngBytes(Solid(10, 10, Qt::blue))},
        {"config/launcher.swf", movie}};
    ASSERT_TRUE(guitest::WritePackagedExecutable(exe.string(), skin));
    // Records every message box raised during start-up; the test expects none.
    testsupport::ScriptedMessageBoxes boxes;
    LauncherApp app(LauncherApp::Environment{exe, dir / "Desktop", dir / "home", {}});
    app.SetWindowFactories(launcher::DefaultWindowFactories());

    // Watched from the application's own loops, never from a loop nested in a timer.
    QPointer<CFlashDialog> movieDialog;
    bool endAsked = false;
    bool launcherShown = false;
    bool movieVisibleThen = true;
    QTimer watch;
    // Polled every 50 ms until a visible CFlashDialog appears; once movieDialog is set, later
    // ticks return at once, so the FlashCall hook is connected only one time.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (movieDialog) return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CFlashDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            movieDialog = dialog;
            QObject::connect(
                dialog->FlashControl(), &CShockwaveFlash::FlashCall, dialog,
                [&, dialog](const QString& request) {
                    // Acts only on the movie's own "ready" call, and endAsked keeps "end" from
                    // being sent twice if ready comes again.
                    if (endAsked || !request.contains("<string>ready</string>")) return;
                    endAsked = true;
                    // The movie itself calls "end", as its Enter button does.
                    QTimer::singleShot(0, dialog, [dialog] {
                        dialog->FlashControl()->CallFunction(
                            "<invoke name=\"ClientCallJs\" returntype=\"xml\"><arguments>"
                            "<string>call</string><string>end</string></arguments></invoke>");
                    });
                });
        }
    });
    watch.start(50);
    app.SetLauncherCreatedHook([&](CLauncherLayerDlg& launcher) {
        launcherShown = true;
        // Records whether the movie dialog was still showing when the launcher window was created;
        // the expectation is that it had already ended.
        movieVisibleThen = movieDialog && movieDialog->isVisible();
        // Rejecting the launcher on the next turn of its loop closes it, so InitInstance can
        // return.
        QTimer::singleShot(0, &launcher, [&launcher] { launcher.reject(); });
    });
    // Guard: if the movie never gets going, its dialog is ended with -1 after kMovieStartMs, so
    // the test fails instead of hanging.
    QTimer::singleShot(flashtest::kMovieStartMs, [&] {
        if (movieDialog && movieDialog->isVisible()) movieDialog->done(-1);
    });

    // Runs start-up with the hooks above in place; the flags they set are checked once it returns.
    app.InitInstance();
    watch.stop();
    EXPECT_TRUE(endAsked) << "the launcher movie never started";
    EXPECT_TRUE(launcherShown);
    EXPECT_FALSE(movieVisibleThen);
    EXPECT_TRUE(boxes.Boxes().empty());
    app.ExitInstance();
}

}  // namespace
