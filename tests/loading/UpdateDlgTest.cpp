// The loading window offscreen: set-up from a packaged skin, the painted tip, keys
// that must not close it, the close button, and a whole run to the game.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "LoadingTestSupport.h"
#include "configuration/MemoryZip.h"
#include "fileserver/FileServer.h"
#include "http/CCurlHttpClient.h"
#include "loading/UpdateDlg.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinProgressBar.h"

namespace loadingtest {
namespace {

// Fill of the skin image; the screenshot check at (5,100) expects it back.
const QColor kSkinColor(20, 40, 60);

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage Filled(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// /bin/true with a skin archive behind it, as the operator tool packs it.
bool WriteSkinnedExecutable(const std::string& path) {
    QImage update = Filled(600, 150, kSkinColor);
    QPainter(&update).fillRect(0, 0, 10, 10, Qt::white);  // a see-through corner
    QImage style = Filled(200, 40, Qt::black);
    // This 2×14 green strip at (166,14) matches gamePics[17] in SetUp.
    QPainter(&style).fillRect(166, 14, 2, 14, Qt::green);

    launcher::MemoryZipWriter zip;
    // Entries 7_n and 7_d go with count 7 in gamePics[18], and their 16×12 size becomes the close
    // button's size.
    const std::pair<const char*, QByteArray> entries[] = {
        {"config/update.png", Png(update)},
        {"config/style.png", Png(style)},
        {"config/7_n.png", Png(Filled(16, 12, Qt::red))},
        {"config/7_d.png", Png(Filled(16, 12, Qt::blue))},
    };
    for (const auto& [name, bytes] : entries)
        if (!zip.Add(name, bytes.constData(), static_cast<uint64_t>(bytes.size()))) return false;
    if (!zip.Finish()) return false;
    // Copies /bin/true and appends the zip after it, so the skin archive sits at the end of an
    // executable file that OpenPackage opens.
    std::ifstream image("/bin/true", std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << image.rdbuf();
    out.write(reinterpret_cast<const char*>(zip.Bytes().data()),
              static_cast<std::streamsize>(zip.Bytes().size()));
    // The stream state reports whether both the copy and the zip write succeeded.
    return static_cast<bool>(out);
}

class UpdateDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        // The content server must be bound before ServeGame, since Url needs its port.
        ASSERT_TRUE(content.Start());
        ASSERT_TRUE(StartProcessServices());
        content.ServeGame(content.Url("/cdn"), "frame bytes", DictionaryRecords());

        const std::string exe = cache.filePath("Launcher").toStdString();
        ASSERT_TRUE(WriteSkinnedExecutable(exe));
        ASSERT_TRUE(app.config.OpenPackage(exe));
        // Resizing to 19 makes indices 16 to 18 valid.
        app.config.gamePics.resize(19);
        // With 68,80,500,98 the progress bar spans (68,80) to (499,97), as the first test checks.
        app.config.gamePics[16] = {68, 80, 500, 98, 0, 0};
        app.config.gamePics[17] = {166, 14, 2, 14, 0, 0};
        app.config.gamePics[18] = {540, 10, 0, 0, 0, 7};
        // Gives a port in 20000–39999 that varies with the process id.
        app.config.connectPort =
            20000 + static_cast<int>(QCoreApplication::applicationPid() % 20000);
        // Router answers for ids 1 to 5 reach the dialog through this sink; TearDown clears it
        // again.
        app.SetLoadingSink([this](int id, bool ok, const char* body, int length, const char* url) {
            dialog.OnHttpResult(id, ok, body, length, url);
        });
        dialog.SetRestartHook([this] { ++restarts; });
        dialog.SetGameAddress(content.Url("/game"));
    }

    void TearDown() override {
        app.SetLoadingSink({});
        dialog.hide();
        StopProcessServices();
    }

    // Members are built in declaration order, so dialog is built after app and server, which it is
    // given, and destroyed before them.
    QTemporaryDir cache;
    CallLog log;
    // The trailing slash lets cacheDir + "GameFrame.dat" form a path.
    TestApp app{log, cache.path().toStdString() + "/"};
    RecordingServer server{log};
    ContentServer content;
    testsupport::ScriptedMessageBoxes boxes;
    UpdateDlg dialog{app, server};
    int restarts = 0;
};

TEST_F(UpdateDlgTest, SetUpFromTheSkinPaintsTheTip) {
    ASSERT_TRUE(dialog.SetUp());
    EXPECT_EQ(dialog.size(), QSize(600, 150));
    // The white corner ends up fully transparent, while the skin's interior stays opaque.
    EXPECT_EQ(qAlpha(dialog.Background().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(dialog.Background().pixel(300, 100)), 255);

    ASSERT_NE(dialog.ProgressBar(), nullptr);
    EXPECT_EQ(dialog.ProgressBar()->geometry(), QRect(QPoint(68, 80), QPoint(499, 97)));
    // 1000 with a step of 250 gives four steps.
    EXPECT_EQ(dialog.ProgressBar()->Upper(), 1000);
    EXPECT_EQ(dialog.ProgressBar()->Step(), 250);
    ASSERT_NE(dialog.CloseButton(), nullptr);
    EXPECT_EQ(dialog.CloseButton()->geometry(), QRect(540, 10, 16, 12));
    EXPECT_EQ(dialog.CloseButton()->ControlId(), UpdateDlg::kCloseButtonId);
    EXPECT_TRUE(launcher::GameLoader::IsLoadingActive());
    // The white corner is see-through for clicks as well; skin and controls take them.
    EXPECT_FALSE(dialog.mask().contains(QPoint(5, 5)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(300, 100)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(545, 15)));

    dialog.show();
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts pixels of the tip colour in the area where the tip is drawn; more than ten shows the
    // text was painted.
    int tipPixels = 0;
    for (int y = 52; y < 75; ++y)
        for (int x = 58; x < 250; ++x)
            if (QColor(shot.pixel(x, y)) == QColor(255, 128, 32)) ++tipPixels;
    EXPECT_GT(tipPixels, 10);
    EXPECT_EQ(QColor(shot.pixel(5, 100)), kSkinColor);
}

TEST_F(UpdateDlgTest, EnterAndEscapeDoNotClose) {
    ASSERT_TRUE(dialog.SetUp());
    dialog.show();
    // Escape and Enter normally end a QDialog; here the dialog must stay visible and loading must
    // stay active.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&dialog, key);
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    EXPECT_TRUE(launcher::GameLoader::IsLoadingActive());
}

TEST_F(UpdateDlgTest, LeftDragMovesTheWindowRightButtonDoesNothing) {
    ASSERT_TRUE(dialog.SetUp());
    dialog.show();
    const QPoint start = dialog.pos();
    const QPoint grip(300, 120);
    // A right-button drag must leave the position unchanged.
    QTest::mousePress(&dialog, Qt::RightButton, {}, grip);
    QTest::mouseMove(&dialog, grip + QPoint(30, 0));
    EXPECT_EQ(dialog.pos(), start);
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, grip + QPoint(30, 0));
    EXPECT_TRUE(dialog.isVisible());

    // Hand-built events give the move the Left button as held; the window must move by exactly the
    // pointer's offset of (25,15).
    QMouseEvent press(QEvent::MouseButtonPress, grip, dialog.mapToGlobal(grip), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&dialog, &press);
    const QPoint moved = grip + QPoint(25, 15);
    QMouseEvent move(QEvent::MouseMove, moved, dialog.mapToGlobal(moved), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.pos(), start + QPoint(25, 15));
    QMouseEvent release(QEvent::MouseButtonRelease, moved, dialog.mapToGlobal(moved),
                        Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&dialog, &release);
}

TEST_F(UpdateDlgTest, CloseButtonRestartsAndCancels) {
    ASSERT_TRUE(dialog.SetUp());
    dialog.show();
    // One click calls the restart hook once, rejects and hides the dialog, stops loading and
    // leaves enterGame false.
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(launcher::GameLoader::IsLoadingActive());
    EXPECT_FALSE(app.enterGame);
}

TEST_F(UpdateDlgTest, WholeRunEndsAcceptedWithTheGameToEnter) {
    // A stalled run is cut off rather than left to the test's time-out.
    QTimer::singleShot(15000, &dialog, [this] { dialog.reject(); });
    // The whole run must fetch the game parameters and CDN files, accept the dialog, set enterGame
    // and store the served frame bytes in the cache.
    EXPECT_EQ(dialog.RunModal(), QDialog::Accepted);
    EXPECT_TRUE(app.enterGame);
    EXPECT_FALSE(launcher::GameLoader::IsLoadingActive());
    EXPECT_EQ(ReadWholeFile(app.cacheDir + "GameFrame.dat"), "frame bytes");
    EXPECT_EQ(restarts, 0);
}

// Count 9 makes the dialog look for config/9_n.png. It must then show the expected box text and
// reject, before any request is sent or any FileServer instance exists.
TEST_F(UpdateDlgTest, MissingSkinPictureStartsNothing) {
    app.config.gamePics[18].count = 9;  // no config/9_n.png in the package
    EXPECT_EQ(dialog.RunModal(), QDialog::Rejected);
    EXPECT_TRUE(boxes.Saw("读取图片失败"));
    EXPECT_TRUE(app.Requests().empty());
    EXPECT_EQ(FileServer::Instance(), nullptr);
    EXPECT_FALSE(launcher::GameLoader::IsLoadingActive());
}

}  // namespace
}  // namespace loadingtest
