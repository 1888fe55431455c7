// The demo game on the real SWF engine against the real resource server (the
// operator tool's serve command) and an in-process content server: it must get
// every picture and text it asks for through its socket, and use the window's
// commands on the way.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include "FlashLauncherSupport.h"
#include "game/CShockwaveFlash.h"
#include "game/LoadMovieFromMemory.h"
#include "platform/movie/RuffleDirectory.h"

namespace {

using flashtest::kEventMs;
using flashtest::kMovieStartMs;

// Twenty pictures and two texts, 22 in all: the total the movie's reports and the content server's
// count are checked against.
constexpr int kPictures = 20;
constexpr int kTexts = 2;

// The demo content the game asks for: pictures/pic01.png .. pic20.png and two texts.
bool WriteContent(const QString& root) {
    QDir dir(root);
    if (!dir.mkpath("pictures") || !dir.mkpath("text")) return false;
    for (int i = 1; i <= kPictures; ++i) {
        QImage picture(120, 90, QImage::Format_RGB32);
        // Hue i * 17 mod 360 gives each picture its own colour, 17 for pic01 and 340 for pic20.
        picture.fill(QColor::fromHsv(i * 17 % 360, 200, 220));
        // The number is padded to two digits with '0', giving pic01 .. pic20.
        if (!picture.save(dir.filePath(QString("pictures/pic%1.png").arg(i, 2, 10, QChar('0')))))
            return false;
    }
    for (const char* name : {"text/welcome.txt", "text/credits.txt"}) {
        QFile file(dir.filePath(name));
        // A failed open or a write of no bytes makes the whole setup fail.
        if (!file.open(QIODevice::WriteOnly) || file.write("demo text\n") <= 0) return false;
    }
    return true;
}

// HTTP server on a loopback port that serves root under /cdn from its own thread and counts each
// response with status 200.
class ContentServer {
public:
    explicit ContentServer(const QString& root) {
        server.set_mount_point("/cdn", root.toStdString());
        server.set_logger([this](const httplib::Request&, const httplib::Response& response) {
            // The logger runs on the server's thread, which is why served is atomic: the test
            // thread reads it.
            if (response.status == 200) ++served;
        });
        // The system chooses the port at binding; the test then requires it to be above zero.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, so the join that follows can finish.
    ~ContentServer() {
        server.stop();
        thread.join();
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> served{0};
};

TEST(DemoGame, GetsEveryResourceThroughTheResourceServerAndUsesTheWindowCommands) {
    if (launcher::FindRuffleDirectory().isEmpty()) GTEST_SKIP() << "SWF engine not installed";
    const QByteArray movie = ReadFileBytes(QStringLiteral(LAUNCHER_DEMO_MOVIE_DIR "/DemoGame.swf"));
    ASSERT_FALSE(movie.isEmpty()) << "demo game movie missing";
    QTemporaryDir work;
    const QString content = work.filePath("content");
    // The trailing slash lets resource paths be appended directly when the cache files are
    // checked.
    const QString cache = work.filePath("cache") + "/";
    ASSERT_TRUE(WriteContent(content));
    ContentServer cdn(content);
    ASSERT_GT(cdn.port, 0);
    const QString base = QString("http://127.0.0.1:%1/cdn/").arg(cdn.port);

    QProcess resourceServer;
    // The base given here is a dead address; the game supplies the real content address in its
    // parameters.
    resourceServer.start(LAUNCHER_TOOL_PATH, {"serve", "--port", "31000", "--root", cache, "--base",
                                              "http://127.0.0.1:1/unused/"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return resourceServer.canReadLine(); }, kEventMs))
        << resourceServer.readAllStandardError().toStdString();
    // The tool's first line on standard output is JSON whose "port" is where it listens; that
    // value is used rather than the one requested.
    const int port =
        QJsonDocument::fromJson(resourceServer.readLine()).object().value("port").toInt();
    ASSERT_GT(port, 0);

    QWidget window;
    window.resize(960, 600);
    CShockwaveFlash flash;
    QStringList calls;
    QObject::connect(&flash, &CShockwaveFlash::FlashCall,
                     [&calls](const QString& request) { calls << request; });
    ASSERT_NE(flash.Create("game", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                           window.rect(), &window, 170),
              0);
    // The movie's socket may reach only the resource server's port.
    flash.SetSocketPorts(quint16(port), quint16(port));
    window.show();
    ASSERT_TRUE(LoadMovieFromMemory(&flash, movie.constData(), std::uint32_t(movie.size())));
    // As the game window sends them: the parameters inserted unescaped. The movie's
    // command 1 names the content address the server did not start with.
    flash.CallFunction(
        QString("<invoke name=\"_InitGameParams\"><arguments><string>user=demo&port=%1"
                "&cdn=%2&root=%3</string></arguments></invoke>")
            .arg(port)
            .arg(base, cache));

    // Command 5 with "resources" and three counts: received, failed and asked for.
    const QRegularExpression report(
        "<string>5</string><string>resources</string><string>(\\d+)</string>"
        "<string>(\\d+)</string><string>(\\d+)</string>");
    QRegularExpressionMatch match;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            match = report.match(calls.join('\n'));
            // Also stops early if the control left the SWF engine, so a fallback fails at once
            // instead of after the full timeout.
            return match.hasMatch() || flash.Runtime()->RuntimeName() != "swf-engine";
        },
        kMovieStartMs))
        << "the demo game never reported; calls: " << calls.join('\n').toStdString();
    ASSERT_TRUE(match.hasMatch()) << "the engine did not play the demo game";
    EXPECT_EQ(match.captured(1).toInt(), kPictures + kTexts) << "received";
    EXPECT_EQ(match.captured(2).toInt(), 0) << "failed";
    EXPECT_EQ(match.captured(3).toInt(), kPictures + kTexts) << "asked for";
    // Each of the 22 resources was fetched from the content server exactly once.
    EXPECT_EQ(cdn.served.load(), kPictures + kTexts);
    // The cache copy may be finished a moment after the answer went out.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(cache + "pictures/pic20.png") &&
                   QFile::exists(cache + "text/credits.txt");
        },
        kEventMs));

    const QString all = calls.join('\n');
    // Commands 6, 7 and 8 reached the host, the last with a link built on the content server's
    // address.
    EXPECT_TRUE(all.contains("<string>6</string><string>playing (22/22 resources)</string>"));
    EXPECT_TRUE(all.contains("<string>7</string>"));
    EXPECT_TRUE(all.contains(QString("<string>8</string><string>http://127.0.0.1:%1/news?from="
                                     "game;tab=2</string>")
                                 .arg(cdn.port)));
    // Ends the tool and waits up to five seconds for it to exit.
    resourceServer.terminate();
    resourceServer.waitForFinished(5000);
}

}  // namespace
