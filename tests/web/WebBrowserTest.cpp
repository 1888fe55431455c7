// Ordinary navigations, document completion and new windows of an embedded page.
#include <QEventLoop>
#include <QTimer>

#include "BrowserFixture.h"
#include "web/WebCache.h"

namespace {

// Each test uses the fixture's browser, window and test server, and the lists the fixture fills
// from the browser's events.
class WebBrowserTest : public BrowserFixture {};

// A first navigation to about:blank still produces exactly one completed document, reported under
// that address.
TEST_F(WebBrowserTest, BlankPageCompletesAsFirstDocument) {
    browser->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_EQ(documents, QStringList{"about:blank"});
}

TEST_F(WebBrowserTest, CancelledNavigationLeavesThePageAndCompletesNothing) {
    server->SetPage("/allowed", "<!doctype html><body>allowed</body>");
    server->SetPage("/blocked", "<!doctype html><body>blocked</body>");
    ASSERT_TRUE(Load("/start", R"(<!doctype html><body>
<a id="blocked" href="/blocked">b</a><a id="allowed" href="/allowed">a</a></body>)"));
    // Navigations to an address containing this text are cancelled from the navigation event.
    cancelContaining = QStringLiteral("/blocked");
    // Cleared so that only completions after this point are counted.
    documents.clear();

    RunScript("document.getElementById('blocked').click()");
    // The start page is navigation zero, so the cancelled click is the second event; it is
    // reported even though it never loads.
    ASSERT_TRUE(WaitForNavigations(2));
    EXPECT_EQ(navigations.at(1), QString::fromStdString(Url("/blocked")));

    RunScript("document.getElementById('allowed').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_EQ(documents, QStringList{QString::fromStdString(Url("/allowed"))});
    EXPECT_EQ(navigations.back(), QString::fromStdString(Url("/allowed")));
    // The server never saw the blocked page, and the browser ended on the allowed one.
    EXPECT_EQ(server->Hits("/blocked"), 0);
    EXPECT_EQ(browser->LocationURL(), QString::fromStdString(Url("/allowed")));
}

TEST_F(WebBrowserTest, FailedLoadStillCompletesTheDocument) {
    // Nothing listens on port 9 of the loopback: the engine shows its error page.
    browser->Navigate(QStringLiteral("http://127.0.0.1:9/unreachable"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.isEmpty(); }, kLoadTimeoutMs));
    // The completed address is the one asked for, not the engine's error page.
    EXPECT_EQ(documents, QStringList{"http://127.0.0.1:9/unreachable"});
}

TEST_F(WebBrowserTest, FramesReachBeforeNavigate2) {
    server->SetPage("/inner", "<!doctype html><body>inner</body>");
    ASSERT_TRUE(Load("/outer", "<!doctype html><body><iframe src=\"/inner\"></iframe></body>"));
    // The frame's load raises its own navigation event after the outer page's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigations.size() >= 2; }, kEventTimeoutMs));
    EXPECT_EQ(navigations.at(1), QString::fromStdString(Url("/inner")));
}

TEST_F(WebBrowserTest, RefreshReloadsTheCurrentPage) {
    ASSERT_TRUE(Load("/refresh", "<!doctype html><body>refresh</body>"));
    // Hits are taken before the refresh, so exactly one more hit proves Refresh went to the
    // server.
    const int hits = server->Hits("/refresh");
    documents.clear();
    browser->Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_EQ(server->Hits("/refresh"), hits + 1);
}

TEST_F(WebBrowserTest, NewWindowsGoToTheOwnerNotIntoTheLauncher) {
    ASSERT_TRUE(Load("/opener", R"(<!doctype html><body>
<a id="go" target="_blank" href="/popup?x=1">go</a></body>)"));
    RunScript("document.getElementById('go').click()");
    // A target=_blank link goes to the new-window list with its full address. Nothing is fetched,
    // and the browser stays on the opener.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !newWindows.isEmpty(); }, kEventTimeoutMs));
    EXPECT_EQ(newWindows, QStringList{QString::fromStdString(Url("/popup?x=1"))});
    EXPECT_EQ(server->Hits("/popup"), 0);
    EXPECT_EQ(browser->LocationURL(), QString::fromStdString(Url("/opener")));
}

TEST_F(WebBrowserTest, CreateNeedsAParent) {
    CWebBrowser orphan;
    // Create fails without a parent widget. The fixture's browser, made with id 150 in a 400 by
    // 300 rectangle, shows what a successful Create keeps.
    EXPECT_FALSE(orphan.Create(QStringLiteral("orphan"), false, QRect(0, 0, 10, 10), nullptr, 151));
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->ControlId(), 150);
    EXPECT_EQ(browser->geometry(), QRect(0, 0, 400, 300));
}

}  // namespace

namespace {

// The launcher runs the loading dialog and the game window from inside the event, and
// those show embedded pages of their own.
TEST_F(WebBrowserTest, OwnerMayRunAModalLoopWithAnotherPageFromTheEvent) {
    server->SetPage("/nested", "<!doctype html><body>nested</body>");
    ASSERT_TRUE(Load("/outer-modal", R"(<!doctype html><body>
<a id="go" href="client://loadgame|http://h/game">go</a></body>)"));
    bool nestedLoaded = false;
    bool handled = false;
    // The handler runs its own event loop, loading a second page, while still inside the
    // navigation event of the first.
    browser->SetBeforeNavigate2([&](const QString& url, bool&) {
        // Only the client: link triggers it, not the start page's navigation.
        if (!url.startsWith(QStringLiteral("client:"))) return;
        CWebBrowser nested;
        nested.resize(200, 100);
        nested.show();
        QEventLoop loop;
        QObject::connect(nested.Page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
            nestedLoaded = ok;
            loop.quit();
        });
        // Bounds the nested loop so a load that never finishes cannot hang the test.
        QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
        nested.Navigate(QString::fromStdString(Url("/nested")));
        loop.exec();
        handled = true;
    });
    RunScript("document.getElementById('go').click()");
    // Allows for the nested load's own time limit plus the event delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, kLoadTimeoutMs + kEventTimeoutMs));
    EXPECT_TRUE(nestedLoaded);
}

}  // namespace

namespace {

TEST_F(WebBrowserTest, ClearingTheUrlCacheFetchesResourcesAgain) {
    server->SetCacheablePage("/cached.js", "window.cachedLoaded = true;");
    const std::string page = "<!doctype html><body><script src=\"/cached.js\"></script></body>";
    ASSERT_TRUE(Load("/cache-a", page));
    ASSERT_TRUE(Load("/cache-b", page));
    // One hit over two pages shows the engine cached the script, which the later check depends on.
    ASSERT_EQ(server->Hits("/cached.js"), 1) << "the script was not cached";

    launcher::ClearUrlCache(browser->Page()->profile());
    // The engine clears in the background: load until the script is fetched again.
    const bool fetchedAgain = QTest::qWaitFor(
        [&] { return Load("/cache-a", page) && server->Hits("/cached.js") == 2; }, kLoadTimeoutMs);
    EXPECT_TRUE(fetchedAgain);
}

}  // namespace

namespace {

// The launcher creates its pages hidden and shows them at the first completed document.
TEST_F(WebBrowserTest, HiddenPageLoadsAndCompletes) {
    server->SetPage("/hidden", "<!doctype html><body>hidden</body>");
    // A second browser with its own control id, created hidden under the fixture's window.
    CWebBrowserEx hidden;
    ASSERT_TRUE(
        hidden.Create(QStringLiteral("hidden"), false, QRect(0, 0, 200, 100), window.get(), 151));
    QStringList completed;
    hidden.SetDocumentComplete([&](const QString& url) { completed << url; });
    hidden.Navigate(QStringLiteral("about:blank"));
    // The controller is attached after a first navigation and before the real page.
    ASSERT_TRUE(hidden.AttachUIController(false));
    hidden.Navigate(QString::fromStdString(Url("/hidden")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return completed.contains(QString::fromStdString(Url("/hidden"))); },
                        kLoadTimeoutMs));
    // Neither loading nor attaching the controller made the page visible.
    EXPECT_FALSE(hidden.isVisible());
}

}  // namespace
