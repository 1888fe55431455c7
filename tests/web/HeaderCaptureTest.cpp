// Every way a page can navigate to a game-header address hands BeforeNavigate2 the
// address exactly once, as the page wrote it.
#include "BrowserFixture.h"

namespace {

// One way for a page to reach a header address: markup for the body, an optional script run after
// loading, and the address BeforeNavigate2 must receive.
struct CaptureCase {
    const char* name;
    const char* body;
    const char* script;  // empty: the page navigates while it loads
    const char* expected;
};

// gtest prints a parameter through PrintTo, so failures show the case name instead of its raw
// bytes.
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

// "|", "&", a space and a second scheme inside the address are what URL parsers
// mangle or reject.
const CaptureCase kCases[] = {
    {"LinkClick", R"(<a id="go" href="client://loadgame|http://h/x?a=1&b=|2">go</a>)",
     "document.getElementById('go').click()", "client://loadgame|http://h/x?a=1&b=|2"},
    {"LinkClickOnChildElement", R"(<a href="client://loadgame|child"><span id="go">go</span></a>)",
     "document.getElementById('go').click()", "client://loadgame|child"},
    {"LinkToNewWindow", R"(<a id="go" target="_blank" href="client://loadgame|blank">go</a>)",
     "document.getElementById('go').click()", "client://loadgame|blank"},
    {"LocationAssignment", "", "location.href = 'client://loadgame|http://h/loc?a=1&b=|2'",
     "client://loadgame|http://h/loc?a=1&b=|2"},
    {"LocationAssign", "", "location.assign('client://loadgame|assigned')",
     "client://loadgame|assigned"},
    {"WindowOpen", "", "window.open('client://loadgame|open x', '_blank')",
     "client://loadgame|open x"},
    {"FormSubmitButton",
     R"(<form action="client://loadgame|form?x=1"><input name="q" value="v"><button id="go">s</button></form>)",
     "document.getElementById('go').click()", "client://loadgame|form?x=1"},
    {"FormSubmitCall", R"(<form id="f" method="post" action="client://loadgame|posted"></form>)",
     "document.getElementById('f').submit()", "client://loadgame|posted"},
    {"FormActionOnButton",
     R"(<form action="/elsewhere"><button id="go" formaction="client://loadgame|formaction">s</button></form>)",
     "document.getElementById('go').click()", "client://loadgame|formaction"},
    {"IframeSrcProperty", "",
     "var f = document.createElement('iframe'); f.src = 'client://loadgame|frame'; "
     "document.body.appendChild(f);",
     "client://loadgame|frame"},
    {"IframeSrcAttribute", "",
     "var f = document.createElement('iframe'); document.body.appendChild(f); "
     "f.setAttribute('src', 'client://loadgame|attribute');",
     "client://loadgame|attribute"},
    {"IframeInMarkup", R"(<iframe src="client://loadgame|markup"></iframe>)", "",
     "client://loadgame|markup"},
};

// Runs the same test for every case in kCases, each on a new fixture.
class HeaderCaptureTest : public BrowserFixture,
                          public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(HeaderCaptureTest, DeliversTheExactAddressOnce) {
    const CaptureCase& c = GetParam();
    const std::string path = std::string("/capture/") + c.name;
    // The case name is part of the page path, so each case's page has its own address.
    ASSERT_TRUE(Load(path, std::string("<!doctype html><html><body>") + c.body + "</body></html>"));
    if (*c.script) RunScript(QString::fromUtf8(c.script));
    // Waits for two reports: the page's own load and the header address.
    ASSERT_TRUE(WaitForNavigations(2)) << "nothing reported";

    // The page's own load came first.
    EXPECT_EQ(navigations.front(), QString::fromStdString(Url(path)));
    // mid(1) drops the page's own load. Exactly one copy of the expected address must be left,
    // even for the target _blank and window.open cases.
    const QStringList reported = NavigationsAfterBarrier().mid(1);
    EXPECT_EQ(reported, QStringList{QString::fromUtf8(c.expected)});
    // The page stays where it was; nothing opened a window.
    EXPECT_EQ(browser->LocationURL(), QString::fromStdString(Url(path)));
    EXPECT_TRUE(newWindows.isEmpty());
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Navigations, HeaderCaptureTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

class HeaderCaptureRulesTest : public BrowserFixture {};

TEST_F(HeaderCaptureRulesTest, PreventedLinkClickIsNotReported) {
    // The page cancels the click in its own handler, so no navigation starts and nothing is
    // reported.
    ASSERT_TRUE(Load("/prevented", R"(<!doctype html><body>
<a id="go" href="client://loadgame|prevented">go</a>
<script>document.getElementById('go').addEventListener('click', e => e.preventDefault());</script>
</body>)"));
    RunScript("document.getElementById('go').click()");
    EXPECT_EQ(NavigationsAfterBarrier().mid(1), QStringList{});
}

TEST_F(HeaderCaptureRulesTest, ConfiguredHeaderIsCapturedAndOtherCaptureSchemesAreRefused) {
    browser->SetGameHeader("game://enter|");
    ASSERT_TRUE(Load("/configured", R"(<!doctype html><body>
<a id="game" href="game://enter|http://h/?a=|b">go</a><a id="client" href="client://loadgame|x">go</a>
</body>)"));
    // The client link is clicked first, so if it were reported it would come before the game link.
    RunScript(
        "document.getElementById('client').click(); document.getElementById('game').click();");
    ASSERT_TRUE(WaitForNavigations(2));
    const QString barrier = QStringLiteral("game://enter|barrier");
    RunScript(QStringLiteral("setTimeout(() => window.open('%1'), 0)").arg(barrier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigations.back() == barrier; }, kEventTimeoutMs));
    // After the page load, the list must hold only the game address and the barrier.
    EXPECT_EQ(navigations.mid(1), (QStringList{"game://enter|http://h/?a=|b", barrier}));
    EXPECT_EQ(browser->LocationURL(), QString::fromStdString(Url("/configured")));
}

TEST_F(HeaderCaptureRulesTest, NavigateToHeaderAddressReachesBeforeNavigate2WithoutLoading) {
    // The report comes during Navigate itself, since the check runs with no wait.
    browser->Navigate(QStringLiteral("client://loadgame|http://h/direct?a=|b"));
    EXPECT_EQ(navigations, QStringList{"client://loadgame|http://h/direct?a=|b"});
}

TEST_F(HeaderCaptureRulesTest, HeaderInsideOrdinaryAddressArrivesUnencoded) {
    ASSERT_TRUE(Load("/middle", "<!doctype html><body>middle</body>"));
    // The header text sits inside the query of an ordinary address on the test server.
    const QString target = QString::fromStdString(Url("/target?q=client://loadgame|mid"));
    RunScript(QStringLiteral("location.href = '%1'").arg(target));
    ASSERT_TRUE(WaitForNavigations(2));
    // The reported address keeps the bare :// and | rather than percent escapes.
    EXPECT_EQ(navigations.at(1), target);
}

}  // namespace
