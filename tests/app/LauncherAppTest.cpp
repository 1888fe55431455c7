#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <httplib.h>

#include <QTest>
#include <QTimer>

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

namespace fs = std::filesystem;
using namespace guitest;

namespace {

const std::vector<TestLink> kOneButton = {{3, 10, 10, 0, 0, ""}};

std::map<std::string, QByteArray> GoodSkin(std::vector<std::string> global = {}) {
    global.push_back("spid=cache/test");
    return {{"config/cg.txt", MakeConfigText(global, kOneButton)},
            {"config/main1.png", PngBytes(Solid(120, 80, QColor(1, 2, 3)))},
            {"config/1_n.png", PngBytes(Solid(10, 10, Qt::red))},
            {"config/1_d.png", PngBytes(Solid(10, 10, Qt::blue))}};
}

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class FakeWindow : public launcher::IModalWindow {
public:
    explicit FakeWindow(std::function<int()> body) : run(std::move(body)) {}
    int RunModal() override { return run(); }
    std::function<int()> run;
};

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

struct AppFixture : ::testing::Test {
    AppFixture() {
        exeDir = fs::path(root.path().toStdString()) / "game";
        desktop = fs::path(root.path().toStdString()) / "Desktop";
        home = fs::path(root.path().toStdString()) / "home";
        fs::create_directories(exeDir);
        fs::create_directories(desktop);
        fs::create_directories(home);
    }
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

TEST_F(AppFixture, StartUpFailuresShowTheirMessageAndEnd) {
    struct Case {
        std::string name;
        std::map<std::string, QByteArray> skin;
        std::string message;
    };
    auto noConfig = GoodSkin();
    noConfig.erase("config/cg.txt");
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
        EXPECT_EQ(app->ExitInstance(), 0);
    }
}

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
    EXPECT_FALSE(app->InitInstance());
    EXPECT_TRUE(checked);
    EXPECT_EQ(app->CacheDir(), (exeDir / "cache/test/").u16string());
    EXPECT_FALSE(app->StartedWithArgument());
    EXPECT_TRUE(boxes.Boxes().empty());
    app->ExitInstance();
    EXPECT_EQ(app->LauncherWindow(), nullptr);
}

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

TEST_F(AppFixture, ArgumentStartsLauncherInTray) {
    auto app = MakeApp(GoodSkin({"firstUrl=x", "notityTitle=waiting"}), {"/autorun"});
    app->SetLauncherCreatedHook([&](CLauncherLayerDlg& launcher) {
        QTimer::singleShot(0, &launcher, [&launcher] {
            CLauncherControlDlg* controls = launcher.LauncherControls();
            EXPECT_FALSE(launcher.isVisible());
            ASSERT_NE(controls->TrayIcon(), nullptr);
            EXPECT_EQ(controls->TrayIcon()->Tip(), "waiting");
            controls->OnTrayMessage(128, 514);
            EXPECT_TRUE(launcher.isVisible());
            controls->OnCancel();
        });
    });
    app->InitInstance();
    EXPECT_FALSE(app->StartedWithArgument());  // cleared by the restore
    app->ExitInstance();
}

TEST_F(AppFixture, GameAddressFromCommandLineOpensGameWindow) {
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
    direct->SetEnterGame(false);
    direct->RunLoadingThenGame();
    EXPECT_EQ(events, (std::vector<std::string>{"ahead", "loading"}));
    direct->ExitInstance();

    events.clear();
    auto fromPage = MakeApp(GoodSkin());
    fromPage->SetWindowFactories(factories());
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
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });

    auto app = MakeApp(GoodSkin({"firstUrl=http://g/x"}));
    int gameRuns = 0;
    FakeLoading* loading = nullptr;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/params";
    app->SetWindowFactories({
        .loadingDialog =
            [&](LauncherApp& owner) {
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
                loading = dialog.get();
                return dialog;
            },
        .gameWindow =
            [&](LauncherApp&) { return std::make_unique<FakeWindow>([&] { return ++gameRuns; }); },
    });
    app->InitInstance();  // runs the game window once directly
    app->SetGameAddress("http://g/from-page");
    app->SetEnterGame(false);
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
    server.stop();
    serverThread.join();
}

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
