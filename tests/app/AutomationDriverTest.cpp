// The unattended run: the driver pictures the launcher once its page has loaded and
// presses the page's start link, which must reach the loading step.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <httplib.h>

#include <QDir>
#include <QImage>

#include "GuiTestUtil.h"
#include "LauncherTestSupport.h"
#include "app/AutomationDriver.h"
#include "app/LauncherApp.h"
#include "support/ScriptedMessageBoxes.h"

namespace fs = std::filesystem;
using namespace guitest;

namespace {

// Loading window that shows nothing, returns from RunModal at once and copies the game address it
// is handed into the caller's string.
class RecordingLoading : public launcher::ILoadingWindow {
public:
    explicit RecordingLoading(std::string* address) : seen(address) {}
    int RunModal() override { return 0; }
    void SetGameAddress(const std::string& address) override { *seen = address; }
    void OnHttpResult(int, bool, const char*, int, const char*) override {}
    std::string* seen;
};

}  // namespace

TEST(AutomationDriver, PicturesLauncherAndPressesStartLink) {
    httplib::Server server;
    // Each connection serves only one request before it is closed.
    server.set_keep_alive_max_count(1);
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            // Not the launcher's key colour (pure green), which would be see-through.
            "<html><body style='background:#3366cc'>"
            "<a href='client://loadgame|http://127.0.0.1:1/game?u=7'>Start</a></body></html>",
            "text/html");
    });
    // bind_to_any_port picks a free local port; the server then listens on its own thread so this
    // thread can run the app.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });

    QTemporaryDir root;
    const fs::path dir = root.path().toStdString();
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/";
    // The config sets the header and points one entry at the local page; main1.png is the 300×200
    // background the picture checks below.
    const std::map<std::string, QByteArray> skin = {
        {"config/cg.txt",
         MakeConfigText({"gameheader=client://loadgame|"}, {{4, 20, 20, 200, 100, page}})},
        {"config/main1.png", PngBytes(Solid(300, 200, QColor(10, 20, 30)))}};
    ASSERT_TRUE(WritePackagedExecutable((dir / "Launcher").string(), skin));

    testsupport::ScriptedMessageBoxes boxes;
    // Message boxes are scripted for the whole run, so none waits for a user.
    LauncherApp app({dir / "Launcher", dir / "Desktop", dir, {}});
    std::string address;
    app.SetWindowFactories({.loadingDialog = [&](LauncherApp&) {
        return std::make_unique<RecordingLoading>(&address);
    }});
    const QString shots = root.filePath("shots");
    // The driver writes its pictures into the shots folder.
    launcher::AutomationDriver driver(shots, true);
    driver.Attach(app);

    // The run returns false once the loading step has taken the address.
    EXPECT_FALSE(app.InitInstance());  // returns once the loading step has run
    EXPECT_EQ(address, "http://127.0.0.1:1/game?u=7");
    const QStringList pictures = QDir(shots).entryList({"*.png"});
    ASSERT_EQ(pictures.size(), 1);
    const QImage picture(QDir(shots).filePath(pictures.front()));
    EXPECT_EQ(picture.size(), QSize(300, 200));
    // A corner pixel keeps the background colour, while the centre shows the page, so the page is
    // drawn into the picture.
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(10, 20, 30));
    EXPECT_EQ(picture.pixelColor(150, 100), QColor(0x33, 0x66, 0xcc));  // the page itself
    // The app is shut down before the server stops, and the listening thread is joined last.
    app.ExitInstance();
    server.stop();
    serverThread.join();
}
