// The test movie on the real SWF engine in a real web view (offscreen).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "FlashTestSupport.h"
#include "game/CShockwaveFlash.h"
#include "game/LoadMovieFromMemory.h"
#include "platform/movie/MovieRuntimeAhead.h"
#include "platform/movie/RuffleDirectory.h"
#include "platform/movie/RuffleRuntime.h"
#include "support/QtTestMain.h"

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kEventTimeoutMs = 15000;

QString Report(const QStringList& parts) {
    QString xml = "<invoke name=\"JsCallClient\" returntype=\"xml\"><arguments><string>5</string>";
    for (const QString& part : parts) xml += "<string>" + part + "</string>";
    return xml + "</arguments></invoke>";
}

class SwfEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (launcher::FindRuffleDirectory().isEmpty()) GTEST_SKIP() << "SWF engine not installed";
        movie_ = ReadFileBytes(QStringLiteral(LAUNCHER_TEST_MOVIE_DIR "/ClientMovie.swf"));
        ASSERT_FALSE(movie_.isEmpty()) << "test movie missing";
        dialog_.resize(400, 300);
        connect();
    }

    void connect() {
        QObject::connect(&flash_, &CShockwaveFlash::FlashCall,
                         [this](const QString& request) { calls_ << request; });
        QObject::connect(&flash_, &CShockwaveFlash::FSCommand,
                         [this](const QString& c, const QString& a) { commands_ << c + "|" + a; });
    }

    // Loads the movie from a heap copy that is freed at once, as the game window does.
    void LoadAndWaitReady(const QString& flashVars = {}, quint16 socketPort = 0,
                          const std::function<void()>& afterLoad = {}) {
        ASSERT_NE(
            flash_.Create("game", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                          QRect(0, 0, 320, 240), &dialog_, 170),
            0);
        ASSERT_EQ(flash_.Runtime()->RuntimeName(), "swf-engine");
        flash_.SetFlashVars(flashVars);
        if (socketPort != 0) flash_.SetSocketPorts(socketPort, socketPort);
        dialog_.show();
        auto copy = std::make_unique<QByteArray>(movie_);
        ASSERT_TRUE(LoadMovieFromMemory(&flash_, copy->constData(), std::uint32_t(copy->size())));
        copy.reset();
        if (afterLoad) afterLoad();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return calls_.contains(Report({"ready"})) ||
                       flash_.Runtime()->RuntimeName() != "swf-engine";
            },
            kStartTimeoutMs))
            << "the movie never reported; calls: " << calls_.join('\n').toStdString();
        ASSERT_EQ(flash_.Runtime()->RuntimeName(), "swf-engine")
            << "engine failed, placeholder took over";
    }

    bool WaitForCall(const QString& request) {
        return QTest::qWaitFor([&] { return calls_.contains(request); }, kEventTimeoutMs);
    }

    QByteArray movie_;
    QWidget dialog_;
    CShockwaveFlash flash_;
    QStringList calls_;
    QStringList commands_;
};

TEST_F(SwfEngine, MovieTalksToTheHostBothWays) {
    // The movie's report of its game parameters is answered from inside the event
    // handler, as the game window answers its identity request.
    std::optional<QString> reply;
    QObject::connect(&flash_, &CShockwaveFlash::FlashCall, [&](const QString& request) {
        if (request == Report({"init", "user=7&amp;key=a  b"}) && !reply) {
            reply = flash_.CallFunction(
                "<invoke name=\"ClientCallJs\"><arguments><string>2</string><string>10</string>"
                "<string>20</string></arguments></invoke>");
        }
    });
    // The game window sends the game parameters right after loading, before the
    // engine has run the movie; they go in unescaped, spacing and "&" intact.
    LoadAndWaitReady({}, 0, [&] {
        flash_.CallFunction(
            "<invoke name=\"_InitGameParams\"><arguments><string>user=7&key=a  "
            "b</string></arguments></invoke>");
    });
    EXPECT_TRUE(flash_.IsPlaying());
    // The movie renders in the control's window: its yellow circle on blue.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = flash_.Window()->grab().toImage();
            return shot.pixelColor(160, 120) == QColor(0xff, 0xcc, 0x00) &&
                   shot.pixelColor(10, 10) == QColor(0x22, 0x55, 0xaa);
        },
        kEventTimeoutMs));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return commands_.contains("ready|callbacks"); }, kEventTimeoutMs))
        << commands_.join('\n').toStdString();
    ASSERT_TRUE(WaitForCall(Report({"init", "user=7&amp;key=a  b"})))
        << calls_.join('\n').toStdString();
    ASSERT_TRUE(WaitForCall(Report({"client", "2,10,20"}))) << calls_.join('\n').toStdString();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, "<string>handled</string>");

    // Names that are no script identifiers reach the host as written.
    EXPECT_EQ(flash_.CallFunction("<invoke name=\"ClientCallJs\"><arguments><string>call</string>"
                                  "<string>!2</string></arguments></invoke>"),
              "<string>called</string>");
    EXPECT_TRUE(
        WaitForCall("<invoke name=\"!2\" returntype=\"xml\"><arguments></arguments></invoke>"))
        << calls_.join('\n').toStdString();

    EXPECT_FALSE(
        flash_.CallFunction("<invoke name=\"NeverRegistered\"><arguments></arguments></invoke>"));
    EXPECT_FALSE(flash_.CallFunction("not an invocation"));

    // Stop and Play reach the engine itself.
    auto enginePlaying = [&] {
        std::optional<bool> playing;
        static_cast<launcher::RuffleRuntime*>(flash_.Runtime())
            ->View()
            ->page()
            ->runJavaScript("document.getElementById('movie').ruffle().isPlaying",
                            [&](const QVariant& value) { playing = value.toBool(); });
        // No answer in time leaves the optional empty, which the caller checks.
        (void)QTest::qWaitFor([&] { return playing.has_value(); }, kEventTimeoutMs);
        return playing;
    };
    flash_.Stop();
    EXPECT_FALSE(flash_.IsPlaying());
    EXPECT_EQ(enginePlaying(), std::optional<bool>(false));
    flash_.Play();
    EXPECT_TRUE(flash_.IsPlaying());
    EXPECT_EQ(enginePlaying(), std::optional<bool>(true));

    // Nothing of the movie reached the disk: not in temporary, cache or profile folders.
    const QByteArray head = movie_.left(64);
    QDirIterator files(testsupport::PrivateFolderRoot(), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(ReadFileBytes(path).contains(head)) << path.toStdString();
    }
}

// The runtime started ahead (page loaded, engine compiled on an empty movie) becomes
// the next control's window; the control then only loads its movie.
TEST_F(SwfEngine, TheNextControlTakesOverTheRuntimeStartedAhead) {
    launcher::StartMovieRuntimeAhead();
    launcher::RuffleRuntime* ahead = launcher::MovieRuntimeAhead();
    ASSERT_NE(ahead, nullptr);
    EXPECT_FALSE(ahead->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ahead->WarmedUp() || !ahead->Usable(); }, kStartTimeoutMs));
    ASSERT_TRUE(ahead->Usable());

    LoadAndWaitReady({}, 0, [&] {
        flash_.CallFunction(
            "<invoke name=\"_InitGameParams\"><arguments><string>user=1</string></arguments>"
            "</invoke>");
    });
    EXPECT_EQ(flash_.Runtime(), ahead);
    EXPECT_TRUE(WaitForCall(Report({"init", "user=1"}))) << calls_.join('\n').toStdString();
    EXPECT_EQ(ahead->parentWidget(), &dialog_);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_EQ(launcher::MovieRuntimeAhead(), nullptr);
    EXPECT_EQ(flash_.CallFunction("<invoke name=\"ClientCallJs\"><arguments><string>call</string>"
                                  "<string>!2</string></arguments></invoke>"),
              "<string>called</string>");
    // The movie renders in the control's window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return flash_.Window()->grab().toImage().pixelColor(160, 120) ==
                   QColor(0xff, 0xcc, 0x00);
        },
        kEventTimeoutMs));

    // A second control finds nothing waiting and starts its own.
    CShockwaveFlash second;
    ASSERT_NE(
        second.Create("game", CShockwaveFlash::kStyleChild, QRect(0, 0, 10, 10), &dialog_, 171), 0);
    EXPECT_NE(second.Runtime(), ahead);
}

TEST_F(SwfEngine, MovieSocketReachesALoopbackServerThroughTheProxy) {
    QTcpServer echo;
    ASSERT_TRUE(echo.listen(QHostAddress::LocalHost, 0));
    bool peerClosed = false;
    QObject::connect(&echo, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = echo.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] { peer->write(peer->readAll()); });
        QObject::connect(peer, &QTcpSocket::disconnected, [&] { peerClosed = true; });
    });

    // Movie variables come from outside: markup in them must not end the host page's
    // script.
    LoadAndWaitReady(QStringLiteral("socketHost=127.0.0.1&socketPort=%1&socketPayload=ping"
                                    "&note=</script><script>document.body.remove()</script>")
                         .arg(echo.serverPort()),
                     echo.serverPort());
    // Frame: length 4, little-endian, then "ping", echoed back unchanged.
    EXPECT_TRUE(WaitForCall(Report({"socket", "0400000070696e67"})))
        << calls_.join('\n').toStdString();
    // The movie closes its socket after the answer; the proxy closes the TCP side too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peerClosed; }, kEventTimeoutMs));
}

}  // namespace
