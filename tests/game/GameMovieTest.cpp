// The game window playing a Haxe test movie on the real SWF engine, driven through
// exec() as the application runs it: the game parameters reach the movie, the movie's
// commands act on the window, function keys and the right button reach the movie.
#include <functional>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include "GameWindowFixture.h"
#include "LauncherTestSupport.h"
#include "game/CShockwaveFlash.h"
#include "game/ClientIdentity.h"
#include "platform/movie/RuffleDirectory.h"
#include "platform/movie/RuffleRuntime.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using launcher::CGameDialog;
using namespace gametest;

constexpr int kStartTimeoutMs = 60000;
constexpr int kEventTimeoutMs = 15000;

QString Report(const QStringList& parts) {
    QString xml = "<invoke name=\"JsCallClient\" returntype=\"xml\"><arguments><string>5</string>";
    for (const QString& part : parts) xml += "<string>" + part + "</string>";
    return xml + "</arguments></invoke>";
}

QString Do(const QStringList& command) {
    QString xml = "<invoke name=\"ClientCallJs\"><arguments><string>do</string>";
    for (const QString& part : command) xml += "<string>" + part + "</string>";
    return xml + "</arguments></invoke>";
}

class GameMovie : public ::testing::Test {
protected:
    void SetUp() override {
        if (launcher::FindRuffleDirectory().isEmpty()) GTEST_SKIP() << "SWF engine not installed";
        QFile movie(QStringLiteral(LAUNCHER_TEST_MOVIE_DIR "/GameWindowMovie.swf"));
        ASSERT_TRUE(movie.open(QIODevice::ReadOnly)) << "test movie missing";
        movieBytes = movie.readAll();
    }

    void Build(const GameSkinOptions& options) {
        ASSERT_TRUE(fixture.Build(options, movieBytes));
        fixture.app->flashVars = "user=7&key=a  b";
        dialog = fixture.MakeDialog();
        dialog->SetTickSource([this] { return tick; });
    }

    // Runs the dialog modally with the scenario inside its loop.
    int RunModal(const std::function<void()>& scenario) {
        QTimer::singleShot(0, dialog.get(), [&] {
            ASSERT_NE(dialog->FlashControl(), nullptr);
            QObject::connect(dialog->FlashControl(), &CShockwaveFlash::FlashCall,
                             [this](const QString& request) { calls << request; });
            scenario();
            if (dialog->isVisible()) dialog->done(-1);
        });
        return dialog->exec();
    }

    bool WaitForCall(const QString& request, int timeoutMs = kEventTimeoutMs) {
        return QTest::qWaitFor([&] { return calls.contains(request); }, timeoutMs);
    }

    // The widget the engine view takes its input through.
    QWidget* EngineInput() {
        auto* runtime = static_cast<launcher::RuffleRuntime*>(dialog->FlashControl()->Runtime());
        QWidget* input = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                input = runtime->View()->focusProxy();
                return input != nullptr;
            },
            kEventTimeoutMs);
        return found ? input : nullptr;
    }

    QByteArray movieBytes;
    GameWindowFixture fixture;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<CGameDialog> dialog;
    QStringList calls;
    std::uint32_t tick = 1000;
};

TEST_F(GameMovie, PlaysAndServesTheMovie) {
    Build(GameSkinOptions());
    const int result = RunModal([&] {
        ASSERT_EQ(dialog->FlashControl()->Runtime()->RuntimeName(), "swf-engine");
        // The game parameters arrive unescaped, "&" and spacing intact.
        ASSERT_TRUE(WaitForCall(Report({"init", "user=7&amp;key=a  b"}), kStartTimeoutMs))
            << calls.join('\n').toStdString();
        EXPECT_TRUE(dialog->FlashControl()->IsPlaying());

        // Command 6 changes the drawn title.
        const QRect titleBand(kTitleX, kTitleY, 200, 20);
        const QImage before = dialog->grab(titleBand).toImage();
        dialog->FlashControl()->CallFunction(Do({"6", "Realm 3"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->TitleText() == "Game-Realm 3"; },
                                    kEventTimeoutMs));
        EXPECT_NE(dialog->grab(titleBand).toImage(), before);

        // Function keys reach the movie only after command 3; a repeat within 200 ms
        // does not, a new press after the key went up does.
        QWidget* input = EngineInput();
        ASSERT_NE(input, nullptr);
        QTest::keyClick(input, Qt::Key_F3);
        dialog->FlashControl()->CallFunction(Do({"3"}));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog->FunctionKeysEnabled(); }, kEventTimeoutMs));
        tick = 5000;
        QTest::keyPress(input, Qt::Key_F1);
        tick = 5100;
        QTest::keyPress(input, Qt::Key_F1);  // held down: the key repeats
        QTest::keyRelease(input, Qt::Key_F1);
        tick = 5150;
        QTest::keyClick(input, Qt::Key_F12);
        ASSERT_TRUE(WaitForCall(Report({"client", "6,11"}))) << calls.join('\n').toStdString();
        EXPECT_EQ(calls.count(Report({"client", "6,0"})), 1);
        EXPECT_FALSE(calls.contains(Report({"client", "6,2"})));

        // The right button reaches the movie with screen coordinates, never the engine.
        const QPoint at(120, 80);
        const QPoint screen = input->mapToGlobal(at);
        QTest::mouseClick(input, Qt::RightButton, {}, at);
        const QString xy = QString("%1,%2").arg(screen.x()).arg(screen.y());
        EXPECT_TRUE(WaitForCall(Report({"client", "2," + xy}))) << calls.join('\n').toStdString();
        EXPECT_TRUE(WaitForCall(Report({"client", "3," + xy}))) << calls.join('\n').toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMenu*>(window) && window->isVisible());

        // The identity without an echo page: the fallback address and the channel.
        dialog->FlashControl()->CallFunction(Do({"7"}));
        const QString mac = QString::fromStdString(
            launcher::game::FormatMacAddress(launcher::game::FirstAdapterMac()));
        EXPECT_TRUE(WaitForCall(Report({"client", "5," + mac + ",127.0.0.1,demo"})))
            << calls.join('\n').toStdString();

        // Command 1 ends the dialog with OK, without a question.
        dialog->FlashControl()->CallFunction(Do({"1"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kEventTimeoutMs));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(GameMovie, IdentityCarriesTheEchoedAddress) {
    httplib::Server echo;
    echo.Get("/ip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("Your address\n[203.0.113.9]\n", "text/plain");
    });
    const int port = echo.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { echo.listen_after_bind(); });

    GameSkinOptions options;
    options.from = "";
    options.ipEchoUrl = "http://127.0.0.1:" + std::to_string(port) + "/ip";
    Build(options);
    const int result = RunModal([&] {
        ASSERT_TRUE(WaitForCall(Report({"init", "user=7&amp;key=a  b"}), kStartTimeoutMs));
        dialog->FlashControl()->CallFunction(Do({"7"}));
        const QString mac = QString::fromStdString(
            launcher::game::FormatMacAddress(launcher::game::FirstAdapterMac()));
        // An empty channel drops its position.
        EXPECT_TRUE(WaitForCall(Report({"client", "5," + mac + ",203.0.113.9"})))
            << calls.join('\n').toStdString();
        dialog->FlashControl()->CallFunction(Do({"10", "3"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kEventTimeoutMs));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    echo.stop();
    serving.join();
}

}  // namespace
