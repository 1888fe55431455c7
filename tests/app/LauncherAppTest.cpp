/*
 * Tests drive LauncherApp through start-up, window runs and exit, using a packaged executable that
 * WritePackagedExecutable builds from an in-memory skin inside a temporary root with separate
 * game, Desktop and home folders. Window factories replace the real dialogs with FakeWindow and
 * FakeLoading, whose RunModal runs a body the test supplies and returns its value as the run's
 * result. The launcher-created hook lets a test inspect the real launcher window and then close it
 * through a zero-delay timer. ScriptedMessageBoxes records the message boxes shown, so tests can
 * check exactly what the user would see. Most tests follow one order: MakeApp, set hooks or
 * factories, InitInstance, optionally RunLoadingThenGame, then ExitInstance.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <httplib.h>

#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>

#include "GuiTestUtil.h"
#include "LauncherTestSupport.h"
#include "app/LauncherApp.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"
#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"
#include "platform/TrayIcon.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/launcher/LauncherControlDlg.h"
#include "ui/launcher/LauncherLayerDlg.h"
#include "web/PageProfile.h"

namespace fs = std::filesystem;
using namespace guitest;

namespace {

// One link record passed to MakeConfigText, so the generated cg.txt carries a single link.
const std::vector<TestLink> kOneButton = {{3, 10, 10, 0, 0, ""}};

// Builds the skin these tests treat as good: cg.txt with the caller's global lines followed by
// spid=cache/test, a 120x80 background and two 10x10 images. The spid line is what places the
// cache folder at cache/test.
std::map<std::string, QByteArray> GoodSkin(std::vector<std::string> global = {}) {
    global.push_back("spid=cache/test");
    return {{"config/cg.txt", MakeConfigText(global, kOneButton)},
            {"config/main1.png", PngBytes(Solid(120, 80, QColor(1, 2, 3)))},
            {"config/1_n.png", PngBytes(Solid(10, 10, Qt::red))},
            {"config/1_d.png", PngBytes(Solid(10, 10, Qt::blue))}};
}

// Creates the file, or truncates an existing one, leaving a single byte in it.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Stands in for any modal window; whatever the body returns becomes the window's run result.
class FakeWindow : public launcher::IModalWindow {
public:
    explicit FakeWindow(std::function<int()> body) : run(std::move(body)) {}
    int RunModal() override { return run(); }
    std::function<int()> run;
};

// Stands in for the loading dialog, recording the game address and every HTTP answer it is given.
// The body receives the fake itself, so it can poll answers while it runs; a null body or url is
// stored as empty text.
class FakeLoading : public launcher::ILoadingWindow {
public:
    explicit FakeLoading(std::function<int(FakeLoading&)> body) : run(std::move(body)) {}
    int RunModal() override { return run(*this); }
    void SetGameAddress(const std::string& value) override { address = value; }
    void OnHttpResult(int id, bool succeeded, const char* body, int length,
                      const char* url) override {
        answers.push_back(
            {id, succeeded, std::string(body ? body : "", body ? length : 0), url ? url : ""});
    }
    struct Answer {
        int id;
        bool succeeded;
        std::string body;
        std::string url;
    };
    std::function<int(FakeLoading&)> run;
    std::string address;
    std::vector<Answer> answers;
};

// Every test gets a fresh temporary root that QTemporaryDir removes at the end, and one
// message-box recorder that lasts the whole test.
struct AppFixture : ::testing::Test {
    AppFixture() {
        exeDir = fs::path(root.path().toStdString()) / "game";
        desktop = fs::path(root.path().toStdString()) / "Desktop";
        home = fs::path(root.path().toStdString()) / "home";
        fs::create_directories(exeDir);
        fs::create_directories(desktop);
        fs::create_directories(home);
    }
    // Writes the packaged executable "Launcher" into folder, or into the game folder when folder
    // is empty. A failed write is only an EXPECT, so the app is still created.
    std::unique_ptr<LauncherApp> MakeApp(const std::map<std::string, QByteArray>& skin,
                                         std::vector<std::string> arguments = {},
                                         const fs::path& folder = {}) {
        const fs::path dir = folder.empty() ? exeDir : folder;
        const fs::path exe = dir / "Launcher";
        EXPECT_TRUE(WritePackagedExecutable(exe.string(), skin));
        return std::make_unique<LauncherApp>(
            LauncherApp::Environment{exe, desktop, home, std::move(arguments)});
    }
    QTemporaryDir root;
    fs::path exeDir, desktop, home;
    testsupport::ScriptedMessageBoxes boxes;
};

}  // namespace

// Each broken package must stop InitInstance before the launcher window is created and show
// exactly one message. The empty-skin case copies /bin/true as Launcher, which is an executable
// with no skin attached.
TEST_F(AppFixture, StartUpFailuresShowTheirMessageAndEnd) {
    struct Case {
        std::string name;
        std::map<std::string, QByteArray> skin;
        std::string message;
    };
    auto noConfig = GoodSkin();
    noConfig.erase("config/cg.txt");
    // A 15-character aesKey; the configuration tests show that any length other than 16 fails with
    // "len error".
    auto badKey = GoodSkin({"aesKey=only15character"});
    auto noPicture = GoodSkin();
    noPicture.erase("config/main1.png");
    const Case cases[] = {
        {"no package", {}, "没有附加配置文件,请打包配置文件"},
        {"no cg.txt", noConfig, "读取ini文件失败"},
        {"bad aesKey", badKey, "len error"},
        {"no background", noPicture, "读取图片失败"},
    };
    for (const auto& c : cases) {
        // Cleared on every pass, so the single expected box belongs to this case.
        boxes.Clear();
        std::unique_ptr<LauncherApp> app;
        if (c.skin.empty()) {
            fs::copy_file("/bin/true", exeDir / "Launcher", fs::copy_options::overwrite_existing);
            app = std::make_unique<LauncherApp>(
                LauncherApp::Environment{exeDir / "Launcher", desktop, home, {}});
        } else {
            app = MakeApp(c.skin);
        }
        bool windowMade = false;
        app->SetLauncherCreatedHook([&](CLauncherLayerDlg&) { windowMade = true; });
        EXPECT_FALSE(app->InitInstance()) << c.name;
        EXPECT_FALSE(windowMade) << c.name;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Boxes()[0].text, c.message) << c.name;
        // ExitInstance returns 0 even after a failed start.
        EXPECT_EQ(app->ExitInstance(), 0);
    }
}

// Backup and update leftovers in the executable folder and in the cache folder must already be
// gone when the launcher window is created, while the cache folder itself stays. The hook runs
// before the window's modal run, so closing is deferred with a zero-delay timer that fires once
// the window is showing.
TEST_F(AppFixture, LeftoversGoBeforeAnyWindowAndLauncherRuns) {
    Touch(exeDir / "Launcher_back_up");
    Touch(exeDir / "Launcher_update.sh");
    fs::create_directories(exeDir / "cache/test");
    Touch(exeDir / "cache/test/Launcher_update.sh");
    auto app = MakeApp(GoodSkin());
    bool checked = false;
    app->SetLauncherCreatedHook([&](CLauncherLayerDlg& launcher) {
        checked = true;
        EXPECT_FALSE(fs::exists(exeDir / "Launcher_back_up"));
        EXPECT_FALSE(fs::exists(exeDir / "Launcher_update.sh"));
        EXPECT_FALSE(fs::exists(exeDir / "cache/test/Launcher_update.sh"));
        EXPECT_TRUE(fs::is_directory(exeDir / "cache/test"));
        QTimer::singleShot(0, &launcher, [&launcher] {
            EXPECT_TRUE(launcher.isVisible());
            launcher.LauncherControls()->OnCancel();
        });
    });
    // InitInstance returns false when the launcher window is cancelled.
    EXPECT_FALSE(app->InitInstance());
    EXPECT_TRUE(checked);
    // The cache folder is the executable's folder plus the spid with a trailing slash, returned as
    // UTF-16.
    EXPECT_EQ(app->CacheDir(), (exeDir / "cache/test/").u16string());
    EXPECT_FALSE(app->StartedWithArgument());
    EXPECT_TRUE(boxes.Boxes().empty());
    app->ExitInstance();
    // ExitInstance releases the launcher window.
    EXPECT_EQ(app->LauncherWindow(), nullptr);
}

// With the executable in the desktop folder, the cache moves under home and nothing is created on
// the desktop. Because firstUrl is set, start-up goes straight to the game window instead of the
// launcher.
TEST_F(AppFixture, ExecutableOnDesktopKeepsCacheInHome) {
    auto app = MakeApp(GoodSkin({"firstUrl=http://g/x"}), {}, desktop);
    app->SetWindowFactories({.gameWindow = [](LauncherApp&) {
        return std::make_unique<FakeWindow>([] { return 1; });
    }});
    app->InitInstance();
    EXPECT_EQ(app->CacheDir(), (home / "cache/test/").u16string());
    EXPECT_TRUE(fs::is_directory(home / "cache/test"));
    EXPECT_FALSE(fs::exists(desktop / "cache"));
    app->ExitInstance();
}

// With an argument the launcher would wait in the notification area; offscreen there
// is none, so it shows rather than run unreachable (the tray run is tested on a real
// desktop), and the modal run still ends with the window.
TEST_F(AppFixture, ArgumentStartsLauncherShownWhereThereIsNoNotificationArea) {
    // The "/autorun" argument marks a start with an argument; offscreen there is no tray icon, so
    // the launcher window shows and is then cancelled.
    auto app = MakeApp(GoodSkin({"firstUrl=x", "notityTitle=waiting"}), {"/autorun"});
    bool shown = false;
    app->SetLauncherCreatedHook([&](CLauncherLayerDlg& launcher) {
        QTimer::singleShot(0, &launcher, [&launcher, &shown] {
            shown = launcher.isVisible();
            EXPECT_EQ(launcher.LauncherControls()->TrayIcon(), nullptr);
            launcher.LauncherControls()->OnCancel();
        });
    });
    EXPECT_FALSE(app->InitInstance());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(app->StartedWithArgument());
    app->ExitInstance();
}

TEST_F(AppFixture, GameAddressFromCommandLineOpensGameWindow) {
    // The address that follows "/autorun" is what GameAddress returns while the game window runs.
    auto app =
        MakeApp(GoodSkin({"firstUrl=1", "BoPlaySwf=1"}), {"/autorun", "http://g/enter?id=5"});
    std::string seen;
    app->SetWindowFactories({.gameWindow = [&](LauncherApp& owner) {
        return std::make_unique<FakeWindow>([&] {
            seen = owner.GameAddress();
            return 1;
        });
    }});
    app->InitInstance();
    EXPECT_EQ(seen, "http://g/enter?id=5");
    EXPECT_TRUE(app->StartedWithArgument());
    app->ExitInstance();
}

// With no factories set, each missing window produces one message and the run carries on:
// InitInstance with firstUrl reports the game window, RunLoadingThenGame returns 0 and reports the
// loading dialog, and BoPlaySwf without firstUrl reports the movie launcher.
TEST_F(AppFixture, MissingWindowsFailVisiblyAndCleanly) {
    auto app = MakeApp(GoodSkin({"firstUrl=http://g/x"}));
    app->InitInstance();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The game window is not available in this build.");
    boxes.Clear();
    EXPECT_EQ(app->RunLoadingThenGame(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The loading dialog is not available in this build.");
    app->ExitInstance();

    auto swf = MakeApp(GoodSkin({"BoPlaySwf=1"}));
    boxes.Clear();
    swf->InitInstance();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The movie launcher is not available in this build.");
    swf->ExitInstance();
}

// The game movie's engine starts before the player waits for it: at once for a direct
// start, before the loading window for a start from the page; never for the launcher.
TEST_F(AppFixture, MovieEngineStartsAheadOfTheGameWindow) {
    // Shared by every factory so it records the order in which the movie engine, the loading
    // window and the game window start.
    std::vector<std::string> events;
    auto factories = [&] {
        return launcher::AppWindowFactories{
            .loadingDialog =
                [&](LauncherApp&) {
                    return std::make_unique<FakeLoading>([&](FakeLoading&) {
                        events.push_back("loading");
                        return 1;
                    });
                },
            .gameWindow =
                [&](LauncherApp&) {
                    return std::make_unique<FakeWindow>([&] {
                        events.push_back("game");
                        return 1;
                    });
                },
            .flashLauncher = {},
            .updateChecker = {},
            .startMovieAhead = [&] { events.push_back("ahead"); },
        };
    };
    auto direct = MakeApp(GoodSkin({"firstUrl=http://g/x"}));
    direct->SetWindowFactories(factories());
    direct->InitInstance();
    EXPECT_EQ(events, (std::vector<std::string>{"ahead", "game"}));
    events.clear();
    // The fake loading body returns 1 without setting enter-game, so no game window follows it and
    // the sequence ends at "loading".
    direct->SetEnterGame(false);
    direct->RunLoadingThenGame();
    EXPECT_EQ(events, (std::vector<std::string>{"ahead", "loading"}));
    direct->ExitInstance();

    events.clear();
    auto fromPage = MakeApp(GoodSkin());
    fromPage->SetWindowFactories(factories());
    // Without firstUrl the launcher window shows and is cancelled at once, so no factory runs and
    // the movie engine never starts.
    fromPage->SetLauncherCreatedHook([](CLauncherLayerDlg& window) {
        QTimer::singleShot(0, &window, [&window] { window.LauncherControls()->OnCancel(); });
    });
    fromPage->InitInstance();
    EXPECT_TRUE(events.empty());
    fromPage->ExitInstance();
}

TEST_F(AppFixture, CdnAddressIsNormalisedOrRefused) {
    auto app = MakeApp(GoodSkin());
    app->SetCdnAddress("http://cdn/base\\");
    EXPECT_EQ(app->CdnAddress(), "http://cdn/base/");
    EXPECT_TRUE(boxes.Boxes().empty());
    app->SetCdnAddress("h");
    EXPECT_EQ(app->CdnAddress(), "http://cdn/base/");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "cdn address is nill");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Launcher");
}

TEST_F(AppFixture, LoadingChainAnswersRequestsOverRealHttpThenEntersGame) {
    httplib::Server server;
    server.Get("/params", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<root/>", "text/xml");
    });
    // Binds to a free port on the loopback address first, so the URL is known before the server
    // thread starts listening.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });

    auto app = MakeApp(GoodSkin({"firstUrl=http://g/x"}));
    int gameRuns = 0;
    FakeLoading* loading = nullptr;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/params";
    app->SetWindowFactories({
        .loadingDialog =
            [&](LauncherApp& owner) {
                // The body requests number 1, then keeps calling DispatchResponses for up to 20
                // seconds until the answer arrives, and then sets enter-game so the game window
                // follows the loading dialog.
                auto dialog = std::make_unique<FakeLoading>([&](FakeLoading& self) {
                    owner.RequestUrl(1, url);
                    const bool answered = QTest::qWaitFor(
                        [&] {
                            CCurlHttpClient::GetInstance()->DispatchResponses();
                            return !self.answers.empty();
                        },
                        20000);
                    EXPECT_TRUE(answered);
                    owner.SetEnterGame(true);
                    return 1;
                });
                // The raw pointer is still read after RunLoadingThenGame returns, because the app
                // keeps owning the dialog until ExitInstance.
                loading = dialog.get();
                return dialog;
            },
        .gameWindow =
            [&](LauncherApp&) { return std::make_unique<FakeWindow>([&] { return ++gameRuns; }); },
    });
    app->InitInstance();  // runs the game window once directly
    app->SetGameAddress("http://g/from-page");
    app->SetEnterGame(false);
    // gameRuns is 1 after InitInstance's direct run; the second run makes it 2, and that value is
    // RunLoadingThenGame's result.
    EXPECT_EQ(app->RunLoadingThenGame(), 2);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->address, "http://g/from-page");
    ASSERT_EQ(loading->answers.size(), 1u);
    EXPECT_EQ(loading->answers[0].id, 1);
    EXPECT_TRUE(loading->answers[0].succeeded);
    EXPECT_EQ(loading->answers[0].body, "<root/>");
    EXPECT_EQ(loading->answers[0].url, url);
    EXPECT_EQ(gameRuns, 2);
    app->ExitInstance();
    // stop makes listen_after_bind return, so the join can finish.
    server.stop();
    serverThread.join();
}

// The loading dialog asks to enter the game, but no game window exists: the result is 0, one
// message is shown and GameWindow stays null.
TEST_F(AppFixture, LoadingDoneWithoutGameWindowReportsTheMissingWindow) {
    auto app = MakeApp(GoodSkin());
    app->SetWindowFactories({.loadingDialog = [](LauncherApp& owner) {
        return std::make_unique<FakeLoading>([&owner](FakeLoading&) {
            owner.SetEnterGame(true);
            return 1;
        });
    }});
    EXPECT_EQ(app->RunLoadingThenGame(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The game window is not available in this build.");
    EXPECT_EQ(app->GameWindow(), nullptr);
}

// The resource server's thread delivers the loading dialog's HTTP answers, so at
// exit it must have ended before the dialog goes.
class ServerWatchingLoading : public FakeLoading {
public:
    // The body starts the FileServer on port 23500 and its processing, returning 2 on success and
    // -1 otherwise. The destructor records whether the server was still serving when the dialog
    // was destroyed.
    ServerWatchingLoading(bool& serverRanAtDestruction)
        : FakeLoading([](FakeLoading&) {
              const int port = FileServer::Start(23500);
              return port > 0 && FileServer::StartProcessing() ? 2 : -1;
          }),
          serverRanAtDestruction_(serverRanAtDestruction) {}
    ~ServerWatchingLoading() override {
        serverRanAtDestruction_ = FileServer::Instance() && FileServer::Instance()->IsServing();
    }

private:
    bool& serverRanAtDestruction_;
};

TEST_F(AppFixture, ResourceServerEndsBeforeTheLoadingDialogIsDestroyed) {
    auto app = MakeApp(GoodSkin());
    // Starts as true, so only the destructor can make the final check pass.
    bool serverRanAtDestruction = true;
    launcher::AppWindowFactories factories;
    factories.loadingDialog = [&](LauncherApp&) {
        return std::make_unique<ServerWatchingLoading>(serverRanAtDestruction);
    };
    app->SetWindowFactories(std::move(factories));
    app->SetEnterGame(false);
    ASSERT_EQ(app->RunLoadingThenGame(), 2);
    ASSERT_TRUE(FileServer::Instance() && FileServer::Instance()->IsServing());
    app->ExitInstance();
    EXPECT_FALSE(serverRanAtDestruction);
}

// The update script is written into the cache folder after start-up. With an update pending,
// ExitInstance starts it without waiting, so the test polls for the marker it creates for up to 20
// seconds.
TEST_F(AppFixture, PendingUpdateStartsScriptAtExit) {
    auto app = MakeApp(GoodSkin({"firstUrl=http://g/x"}));
    app->SetWindowFactories({.gameWindow = [](LauncherApp&) {
        return std::make_unique<FakeWindow>([] { return 1; });
    }});
    app->InitInstance();
    const fs::path marker = exeDir / "updated";
    {
        std::ofstream script(exeDir / "cache/test/Launcher_update.sh");
        script << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    }
    app->SetUpdatePending(true);
    app->ExitInstance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 20000));
}

// Start-up ties into the desktop before any window shows: emulation level first
// (its store failure ends the program with -1 before anything else happens), then the
// desktop shortcut.
TEST_F(AppFixture, SystemIntegrationRunsBeforeAnyWindow) {
    struct Case {
        std::string name;
        std::vector<std::string> settings;
        // browserVersion is the page engine version the app is told about. breakStore puts a plain
        // file where the store folder would be, so the store cannot be opened.
        std::optional<std::string> browserVersion;
        bool onDesktop;
        bool breakStore;
        // expectations
        bool windowRuns;
        int exitCode;
        std::optional<std::string> emulation;
        bool shortcut;
        QString message;
    };
    // With BoRegedit, version 11.0 writes emulation 10001, version 7.0 writes nothing silently,
    // and an unknown version writes nothing but shows a message. A broken store ends with -1 and
    // no window. BoLihk creates the shortcut only when the executable is not on the desktop.
    const Case cases[] = {
        {"both on", {"BoRegedit=1", "BoLihk=1"}, "11.0", false, false, true, 0, "10001", true, ""},
        {"both off", {}, "11.0", false, false, true, 0, std::nullopt, false, ""},
        {"old engine", {"BoRegedit=1"}, "7.0", false, false, true, 0, std::nullopt, false, ""},
        {"engine unknown",
         {"BoRegedit=1"},
         std::nullopt,
         false,
         false,
         true,
         0,
         std::nullopt,
         false,
         "无法判断IE版本信息"},
        {"store broken",
         {"BoRegedit=1", "BoLihk=1"},
         "11.0",
         false,
         true,
         false,
         -1,
         std::nullopt,
         false,
         "Failed to open registry!"},
        {"on the desktop", {"BoLihk=1"}, "11.0", true, false, true, 0, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        const fs::path configHome = home / c.name;
        const fs::path store = configHome / "Launcher";
        if (c.breakStore) {
            fs::create_directories(configHome);
            Touch(store);
        }
        // The desktop is emptied on every pass, so the shortcut check reflects only this case.
        for (const auto& entry : fs::directory_iterator(desktop)) fs::remove_all(entry.path());
        const fs::path exe = (c.onDesktop ? desktop : exeDir) / "Launcher";
        auto settings = c.settings;
        settings.push_back("firstUrl=http://g/x");
        ASSERT_TRUE(WritePackagedExecutable(exe.string(), GoodSkin(settings)));
        LauncherApp::Environment env{exe, desktop, home, {}};
        // A per-case configuration home keeps the stores of different cases apart.
        env.configHome = configHome;
        env.browserVersion = c.browserVersion;
        LauncherApp app(env);
        bool windowRan = false;
        app.SetWindowFactories({.gameWindow = [&](LauncherApp&) {
            return std::make_unique<FakeWindow>([&] {
                windowRan = true;
                // The shortcut is there before the window runs.
                EXPECT_EQ(fs::exists(desktop / "Launcher.desktop"), c.shortcut) << c.name;
                return 1;
            });
        }});
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(windowRan, c.windowRuns) << c.name;
        EXPECT_EQ(app.ExitInstance(), c.exitCode) << c.name;
        std::optional<std::string> emulation;
        std::ifstream file(store / "store.ini");
        // The value starts two characters after '=', which skips the equals sign and one space;
        // for "Launcher = 10001", find returns 9 and the value is read from index 11, giving
        // "10001".
        for (std::string line; std::getline(file, line);)
            if (line.rfind("Launcher", 0) == 0) emulation = line.substr(line.find('=') + 2);
        EXPECT_EQ(emulation, c.emulation) << c.name;
        EXPECT_EQ(fs::exists(desktop / "Launcher.desktop"), c.shortcut) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
            EXPECT_EQ(QString::fromStdString(boxes.Boxes()[0].text), c.message) << c.name;
        }
    }
}

// Read before the application exists, for the page engine's schemes: quietly, since
// start-up reads the package again and reports its faults once.
TEST_F(AppFixture, PackagedGameHeaderIsReadQuietly) {
    const fs::path exe = exeDir / "Launcher";
    ASSERT_TRUE(WritePackagedExecutable(exe.string(), GoodSkin({"gameheader=mygame://go|"})));
    // PackagedGameHeader returns the packaged gameheader. A plain executable or a missing file
    // gives "", and no box is shown in any of these cases.
    EXPECT_EQ(launcher::PackagedGameHeader(exe), "mygame://go|");
    fs::copy_file("/bin/true", exe, fs::copy_options::overwrite_existing);
    EXPECT_EQ(launcher::PackagedGameHeader(exe), "");
    EXPECT_EQ(launcher::PackagedGameHeader(exeDir / "missing"), "");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The launcher's pages keep their data per package under the user's data folder.
TEST_F(AppFixture, PagesGetAPersistentProfilePerPackage) {
    const std::pair<const char*, fs::path> cases[] = {
        {"spid=alpha", home / ".local/share/Launcher/pages/alpha"},
        {"spid=beta", home / ".local/share/Launcher/pages/beta"},
    };
    for (const auto& [spid, folder] : cases) {
        auto skin = GoodSkin();
        // GoodSkin always appends spid=cache/test, so cg.txt is rebuilt with only this case's
        // spid.
        skin["config/cg.txt"] = MakeConfigText({spid}, kOneButton);
        auto app = MakeApp(skin);
        app->SetLauncherCreatedHook([](CLauncherLayerDlg& launcher) {
            QTimer::singleShot(0, &launcher,
                               [&launcher] { launcher.LauncherControls()->OnCancel(); });
        });
        app->InitInstance();
        // Page data lives in home/.local/share/Launcher/pages/<spid>, and the profile is
        // persistent, with its storage in a "storage" subfolder.
        EXPECT_EQ(app->PageDataFolder(), folder);
        EXPECT_FALSE(launcher::PageProfile()->isOffTheRecord()) << spid;
        EXPECT_EQ(launcher::PageProfile()->persistentStoragePath().toStdString(),
                  (folder / "storage").string());
        app->ExitInstance();
    }
}
