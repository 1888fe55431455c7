/*
 * Test base for the embedded browser. Each test builds a 400x300 window holding a CWebBrowserEx,
 * whose BeforeNavigate2, DocumentComplete and NewWindow callbacks add addresses to navigations,
 * documents and newWindows. One WebTestServer serves pages for the whole suite. Helpers load a
 * page and wait for loadFinished, run or evaluate script, and wait for reports, each with a time
 * limit.
 */
#pragma once
// One embedded page in a shown top-level window, recording what reaches its owner.
#include <memory>
#include <string>

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWebEnginePage>
#include <QWidget>

#include <gtest/gtest.h>

#include "WebTestServer.h"
#include "web/CWebBrowserEx.h"
#include "web/CWebPage.h"

class BrowserFixture : public ::testing::Test {
protected:
    static constexpr int kLoadTimeoutMs = 15000;
    static constexpr int kEventTimeoutMs = 5000;
    // The game-header prefix given to the browser; the barrier address is built from it too.
    static constexpr char kHeader[] = "client://loadgame|";

    // The server lasts through every test of the suite and is deleted when the suite ends.
    static void SetUpTestSuite() { server = new WebTestServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        browser = new CWebBrowserEx();
        ASSERT_TRUE(browser->Create(QStringLiteral("page"), true, QRect(0, 0, 400, 300),
                                    window.get(), 150));
        browser->SetGameHeader(QString::fromLatin1(kHeader));
        // When cancelContaining is set, the callback cancels every navigation whose address
        // contains it; when it is empty, nothing is cancelled.
        browser->SetBeforeNavigate2([this](const QString& url, bool& cancel) {
            navigations << url;
            if (!cancelContaining.isEmpty() && url.contains(cancelContaining)) cancel = true;
        });
        browser->SetDocumentComplete([this](const QString& url) { documents << url; });
        browser->SetNewWindow([this](const QString& url) { newWindows << url; });
        window->show();
    }

    // Dropping the window after each test gives the next test a new window and browser.
    void TearDown() override { window.reset(); }

    std::string Url(const std::string& path) const { return server->Url(path); }

    // Serves the page and navigates to it; true once it has loaded.
    bool Load(const std::string& path, const std::string& html) {
        server->SetPage(path, html);
        QSignalSpy spy(browser->Page(), &QWebEnginePage::loadFinished);
        browser->Navigate(QString::fromStdString(Url(path)));
        // Returns false on timeout, and otherwise the ok flag of the first loadFinished.
        if (!spy.wait(kLoadTimeoutMs)) return false;
        return spy.first().at(0).toBool();
    }

    void RunScript(const QString& script) { browser->Page()->runJavaScript(script); }

    // Evaluates an expression in the page and waits for its value.
    QVariant Evaluate(const QString& expression) {
        QVariant result;
        bool done = false;
        browser->Page()->runJavaScript(expression, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        // On timeout a failure is recorded and an invalid QVariant is returned.
        if (!QTest::qWaitFor([&] { return done; }, kEventTimeoutMs))
            ADD_FAILURE() << "no answer to " << expression.toStdString();
        return result;
    }

    bool WaitForNavigations(int count) {
        return QTest::qWaitFor([&] { return navigations.size() >= count; }, kEventTimeoutMs);
    }

    // Lets every report the page may still send arrive: a header navigation started
    // after them comes back last.
    QStringList NavigationsAfterBarrier() {
        const QString barrier = QString::fromLatin1(kHeader) + QStringLiteral("barrier");
        const qsizetype before = navigations.size();
        // Two nested zero-delay timeouts put the barrier's window.open behind any reports the page
        // has already queued.
        RunScript(QStringLiteral("setTimeout(() => setTimeout(() => window.open('%1'), 0), 0)")
                      .arg(barrier));
        if (!QTest::qWaitFor(
                [&] { return navigations.size() > before && navigations.back() == barrier; },
                kEventTimeoutMs))
            ADD_FAILURE() << "the barrier navigation did not come back";
        QStringList result = navigations;
        // Only the barrier is removed; every earlier report, including the page's own load, stays
        // in the list.
        if (!result.isEmpty() && result.back() == barrier) result.removeLast();
        return result;
    }

    // inline static, so the header needs no separate definition of the pointer.
    static inline WebTestServer* server = nullptr;
    std::unique_ptr<QWidget> window;
    CWebBrowserEx* browser = nullptr;
    QString cancelContaining;
    QStringList navigations, documents, newWindows;
};
