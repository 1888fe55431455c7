// The launcher's embedded pages on the real page engine, served by an in-process
// HTTP server on loopback.
#include <gtest/gtest.h>

#include <thread>

#include <httplib.h>

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "GuiTestUtil.h"
#include "LauncherTestSupport.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/launcher/LauncherControlDlg.h"
#include "ui/launcher/LauncherLayerDlg.h"
#include "web/CWebBrowserEx.h"
#include "web/CWebPage.h"

using namespace guitest;

namespace {

// Page loads on the real engine can be slow, so each wait allows 30 seconds.
constexpr int kWaitMs = 30000;

class PageServer {
public:
    PageServer() {
        server.Get(R"(/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            response.set_content(
                "<html><body><h1>" + name +
                    "</h1><a id='start' href='client://loadgame|http://127.0.0.1:1/game?from=" +
                    name + "'>start game</a></body></html>",
                "text/html");
        });
        // One request per connection: kept-alive engine connections would hold the
        // server's workers and stall later page loads.
        server.set_keep_alive_max_count(1);
        // Binding to any free loopback port avoids clashes between runs, and Url reads the port.
        port = server.bind_to_any_port("127.0.0.1");
        // Bound already: the engine's connections wait in the backlog until the loop runs.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~PageServer() {
        // stop() makes listen_after_bind return, so it must come before join(), or the join would
        // wait forever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

struct PagesFixture : ::testing::Test {
    void Open() {
        // Two type 4 links become the pages, with a type 0 link between them. The second page gets
        // ID 151, right after the first page's 150.
        const std::vector<std::string> global = {"gameheader=client://loadgame|",
                                                 "logintexts=wait"};
        ASSERT_TRUE(
            package.Load({{"config/cg.txt",
                           MakeConfigText(global, {{4, 10, 10, 300, 120, pages.Url("one")},
                                                   {0, 0, 0, 0, 0, ""},
                                                   {4, 10, 150, 300, 120, pages.Url("two")}})}}));
        services = std::make_unique<FakeAppServices>(package.config);
        QImage picture = Solid(400, 300, QColor(20, 20, 20));
        layer = std::make_unique<CLauncherLayerDlg>(picture, nullptr, *services);
        layer->show();
        controls = layer->LauncherControls();
        ASSERT_NE(controls, nullptr);
        // Both pages exist as soon as the layer is shown, before any load finishes.
        ASSERT_EQ(controls->Pages().size(), 2u);
    }
    // Polls the page's reported location until it equals url or kWaitMs runs out.
    bool WaitForLocation(size_t page, const std::string& url) {
        return QTest::qWaitFor(
            [&] { return controls->Pages()[page]->LocationURL() == QString::fromStdString(url); },
            kWaitMs);
    }
    PageServer pages;
    PackagedConfig package;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<FakeAppServices> services;
    std::unique_ptr<CLauncherLayerDlg> layer;
    CLauncherControlDlg* controls = nullptr;
};

}  // namespace

TEST_F(PagesFixture, PagesShowAfterFirstDocumentAndF5ReloadsEachPage) {
    Open();
    EXPECT_EQ(controls->Pages()[0]->ControlId(), 150);
    EXPECT_EQ(controls->Pages()[1]->ControlId(), 151);
    EXPECT_EQ(controls->Pages()[1]->geometry(), QRect(10, 150, 300, 120));
    // The pages stay hidden until the first document completes, and then both show.
    EXPECT_FALSE(controls->PageShown());
    EXPECT_FALSE(controls->Pages()[0]->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->PageShown(); }, kWaitMs));
    EXPECT_TRUE(controls->Pages()[0]->isVisible());
    EXPECT_TRUE(controls->Pages()[1]->isVisible());
    ASSERT_TRUE(WaitForLocation(0, pages.Url("one")));
    ASSERT_TRUE(WaitForLocation(1, pages.Url("two")));

    // Moving both pages away first shows that F5 returns each page to its configured address, not
    // merely reloading the current one.
    controls->Pages()[0]->Navigate(QString::fromStdString(pages.Url("elsewhere")));
    controls->Pages()[1]->Navigate(QString::fromStdString(pages.Url("elsewhere")));
    ASSERT_TRUE(WaitForLocation(0, pages.Url("elsewhere")));
    ASSERT_TRUE(WaitForLocation(1, pages.Url("elsewhere")));
    // The key is sent to the control surface, not to a page.
    QTest::keyClick(controls, Qt::Key_F5);
    EXPECT_TRUE(WaitForLocation(0, pages.Url("one")));
    EXPECT_TRUE(WaitForLocation(1, pages.Url("two")));
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(PagesFixture, StartGameLinkOfFirstPageRunsLoadingChain) {
    Open();
    ASSERT_TRUE(WaitForLocation(0, pages.Url("one")));
    // The second page's navigations are not the launcher's business.
    bool cancelled =
        controls->Pages()[1]->Page()->RaiseBeforeNavigate2("client://loadgame|http://x/second");
    EXPECT_FALSE(cancelled);
    // Lets any queued handling run before the services are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(services->gameAddress.empty());
    EXPECT_EQ(services->loadingRuns, 0);

    // A real click in the first page, so the engine's own navigation reaches the hook.
    controls->Pages()[0]->View()->page()->runJavaScript("document.getElementById('start').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return services->loadingRuns == 1; }, kWaitMs));
    // The header is stripped from the address the services receive, and the launcher's windows
    // hide for the loading run.
    EXPECT_EQ(services->gameAddress, "http://127.0.0.1:1/game?from=one");
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(controls->isVisible());
}

TEST_F(PagesFixture, HeaderInTheMiddleHandsOverWholeAddress) {
    Open();
    // The header sits inside the query rather than at the start, so nothing is stripped and the
    // whole address is passed on.
    const QString address = "http://127.0.0.1:1/?next=client://loadgame|x";
    controls->Pages()[0]->Page()->RaiseBeforeNavigate2(address);
    ASSERT_TRUE(QTest::qWaitFor([&] { return services->loadingRuns == 1; }, kWaitMs));
    EXPECT_EQ(services->gameAddress, address.toStdString());
}
