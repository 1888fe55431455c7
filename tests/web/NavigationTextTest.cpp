// The plain rules behind the capture: header restoring, report parsing, header schemes.
#include <gtest/gtest.h>

#include "web/HeaderCaptureScript.h"
#include "web/NavigationText.h"
#include "web/WebSchemes.h"

namespace {

// Only an escaped copy of the header is written back. The bar may be escaped in either hex case,
// and the whole header may be escaped, yet escapes elsewhere in the address, before or after the
// header, are kept. The match is case-sensitive, so CLIENT stays as it came.
TEST(RestoreEncodedHeader, WritesTheHeaderBackAsThePageWroteIt) {
    const QString header = QStringLiteral("client://loadgame|");
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"http://h/?q=client://loadgame%7Cmid", "http://h/?q=client://loadgame|mid"},
        {"http://h/?q=client://loadgame%7cmid", "http://h/?q=client://loadgame|mid"},
        {"http://h/?q=client%3A%2F%2Floadgame%7Cx&r=%7C", "http://h/?q=client://loadgame|x&r=%7C"},
        {"http://h/?a=%7C&b=client://loadgame|x", "http://h/?a=%7C&b=client://loadgame|x"},
        {"http://h/?q=CLIENT://loadgame%7Cx", "http://h/?q=CLIENT://loadgame%7Cx"},
        {"http://h/plain", "http://h/plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher::RestoreEncodedHeader(QString::fromUtf8(c.address), header),
                  QString::fromUtf8(c.expected))
            << c.address;
    }
    // A header outside ASCII is found through the percent escapes of its UTF-8 bytes.
    EXPECT_EQ(launcher::RestoreEncodedHeader(QStringLiteral("http://h/?q=%E6%B8%B8x"),
                                             QStringLiteral("游")),
              QStringLiteral("http://h/?q=游x"));
    // An empty header matches nothing, so the address comes back unchanged.
    EXPECT_EQ(launcher::RestoreEncodedHeader(QStringLiteral("http://h/%7C"), QString()),
              QStringLiteral("http://h/%7C"));
}

TEST(CaptureReport, OnlyMessagesWithTheTokenAreReports) {
    const QString& token = launcher::CaptureReportToken();
    ASSERT_GE(token.size(), 32);

    // A report is the token followed directly by a JSON object whose kind and url are both
    // strings.
    const auto report =
        launcher::ParseCaptureReport(token + R"({"kind":"link","url":"client://loadgame|x"})");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->kind, QStringLiteral("link"));
    EXPECT_EQ(report->url, QStringLiteral("client://loadgame|x"));

    // Each of these is rejected: no token, text that is not JSON, a missing url, a url that is not
    // a string, and an empty message.
    for (const QString& message :
         {QStringLiteral(R"({"kind":"link","url":"client://loadgame|x"})"),
          token + QStringLiteral("not json"), token + QStringLiteral(R"({"kind":"link"})"),
          token + QStringLiteral(R"({"url":5})"), QString()}) {
        EXPECT_FALSE(launcher::ParseCaptureReport(message)) << message.toStdString();
    }
}

// The scheme is lower-cased and may hold letters, digits, plus, dot and dash. No colon, nothing
// before the colon, or a space before it gives an empty scheme.
TEST(HeaderScheme, IsTheLowerCasePartBeforeTheColon) {
    const struct {
        const char* header;
        const char* scheme;
    } cases[] = {
        {"client://loadgame|", "client"},
        {"Game+X.1-a:start", "game+x.1-a"},
        {"loadgame|", ""},
        {":nothing", ""},
        {"a b:c", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher::HeaderScheme(QString::fromUtf8(c.header)), QString::fromUtf8(c.scheme))
            << c.header;
    }
}

TEST(HeaderCaptureScript, EmbedsTheSchemeAsAStringLiteral) {
    // No scheme gives no script. Otherwise the scheme is lower-cased, given its colon and placed
    // in a double-quoted string, and the report token is embedded so the script's messages pass
    // ParseCaptureReport.
    EXPECT_TRUE(launcher::HeaderCaptureScriptSource(QString()).isEmpty());
    const QString source = launcher::HeaderCaptureScriptSource(QStringLiteral("Client"));
    EXPECT_TRUE(source.contains(QStringLiteral("const PREFIX = \"client:\";")));
    EXPECT_TRUE(source.contains(launcher::CaptureReportToken()));
}

}  // namespace

// The list starts with client in every case. It gains the header's lower-cased scheme only when
// there is one and it is not http, https or about.
TEST(WebSchemes, TheConfiguredHeadersOwnSchemeIsRegisteredUnlessTheEngineHasIt) {
    const std::pair<const char*, QStringList> cases[] = {
        {"client://loadgame|", {"client"}}, {"Game+X://start|", {"client", "game+x"}},
        {"mygame:", {"client", "mygame"}},  {"http://portal.test/start?", {"client"}},
        {"HTTPS://x", {"client"}},          {"about:blank#", {"client"}},
        {"no scheme here", {"client"}},     {"", {"client"}},
    };
    for (const auto& [header, schemes] : cases)
        EXPECT_EQ(launcher::CaptureSchemesFor(header), schemes) << header;
}
