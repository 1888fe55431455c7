// The launcher's pages keep cookies between runs: a cookie a page set is there for a
// page of the next run (a new profile over the same folder).
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include "BrowserFixture.h"
#include "web/PageProfile.h"

namespace {

class PageProfileTest : public BrowserFixture {
protected:
    void SetUp() override {}  // each test makes its pages after choosing the profile
    void TearDown() override { window.reset(); }

    // A page in a window of its own, loaded from the test server; its title once
    // loaded.
    QString LoadTitle(const std::string& path) {
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        browser = new CWebBrowserEx();
        EXPECT_TRUE(browser->Create(QStringLiteral("page"), true, QRect(0, 0, 200, 100),
                                    window.get(), 150));
        browser->SetDocumentComplete([this](const QString& url) { documents << url; });
        window->show();
        browser->Navigate(QString::fromStdString(Url(path)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !documents.isEmpty(); }, kLoadTimeoutMs));
        return browser->Page()->title();
    }
};

TEST_F(PageProfileTest, CookiesSurviveIntoTheNextRun) {
    QTemporaryDir data;
    server->SetPage("/login", R"(<html><head><script>
        document.cookie = "login=abc; max-age=3600; path=/";
        document.title = "set";</script></head><body></body></html>)");
    server->SetPage("/check", R"(<html><head><script>
        document.title = "cookie:" + document.cookie;</script></head><body></body></html>)");

    QWebEngineProfile* first = launcher::UsePersistentPageProfile(data.path() + "/pkg");
    EXPECT_FALSE(first->isOffTheRecord());
    EXPECT_EQ(launcher::PageProfile(), first);
    EXPECT_EQ(first->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
    EXPECT_TRUE(first->persistentStoragePath().startsWith(data.path() + "/pkg"));
    EXPECT_EQ(launcher::UsePersistentPageProfile(data.path() + "/pkg"), first);
    EXPECT_EQ(LoadTitle("/login"), "set");
    EXPECT_EQ(browser->Page()->profile(), first);
    // The run ends: pages first, then the profile, which writes its cookies out.
    window.reset();
    documents.clear();
    delete first;

    QWebEngineProfile* second = launcher::UsePersistentPageProfile(data.path() + "/pkg");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LoadTitle("/check"), "cookie:login=abc");
    window.reset();
    delete second;
}

}  // namespace
