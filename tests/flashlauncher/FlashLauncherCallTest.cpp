// The launcher movie's calls: only the name between the first two double quotes
// counts, "!N" within the configured links, the three words letter for letter.
#include <string>

#include <gtest/gtest.h>

#include "game/FlashLauncherCall.h"

namespace {

using launcher::FlashLauncherCall;
using launcher::ParseFlashLauncherCall;
using Kind = FlashLauncherCall::Kind;

// Wraps a call name in the request shape the movie sends, so the name is the text between the
// first two double quotes; for example, Invoke(u"quit") gives a request whose first quoted text is
// quit.
std::u16string Invoke(const std::u16string& name) {
    return u"<invoke name=\"" + name + u"\" returntype=\"xml\"><arguments></arguments></invoke>";
}

// One table row. what labels any failed expectation, request is the raw request text, links is the
// configured link count and expected is the parse result; an empty expected {} stands for a
// rejected call.
struct Case {
    const char* what;
    std::u16string request;
    std::size_t links;
    FlashLauncherCall expected;
};

TEST(FlashLauncherCall, NamesAndLinkNumbers) {
    // "!2" followed by 61 letters makes a 63-character name, the longest the table expects to be
    // accepted; one more letter makes 64 characters, which is rejected.
    const std::u16string letters61(61, u'x');
    const Case cases[] = {
        {"link 2 of 4", Invoke(u"!2"), 4, {Kind::kOpenLink, 2}},
        {"first link", Invoke(u"!1"), 4, {Kind::kOpenLink, 1}},
        {"last link", Invoke(u"!4"), 4, {Kind::kOpenLink, 4}},
        {"one past the links", Invoke(u"!5"), 4, {}},
        {"link 0", Invoke(u"!0"), 4, {}},
        {"link 9 of 3", Invoke(u"!9"), 3, {}},
        {"bang alone", Invoke(u"!"), 4, {}},
        {"leading digits only", Invoke(u"!2abc"), 4, {Kind::kOpenLink, 2}},
        {"no digits", Invoke(u"!abc"), 4, {}},
        {"huge number", Invoke(u"!18446744073709551618"), 4, {}},
        {"quit", Invoke(u"quit"), 4, {Kind::kQuit, 0}},
        {"Quit with a capital", Invoke(u"Quit"), 4, {}},
        {"quit with a blank", Invoke(u"quit "), 4, {}},
        {"minimal", Invoke(u"minimal"), 4, {Kind::kMinimize, 0}},
        {"end", Invoke(u"end"), 4, {Kind::kEnd, 0}},
        {"END", Invoke(u"END"), 4, {}},
        {"game bridge name", Invoke(u"JsCallClient"), 4, {}},
        {"first quotes are another attribute",
         u"<invoke returntype=\"xml\" name=\"quit\"></invoke>",
         4,
         {}},
        {"no quotes", u"<invoke name=quit>", 4, {}},
        {"one quote", u"<invoke name=\"quit", 4, {}},
        {"empty name", Invoke(u""), 4, {}},
        {"63 characters", Invoke(u"!2" + letters61), 4, {Kind::kOpenLink, 2}},
        {"64 characters", Invoke(u"!2" + letters61 + u"x"), 4, {}},
        {"very long name", Invoke(u"quit" + std::u16string(10000, u'q')), 4, {}},
        {"no links", Invoke(u"!1"), 0, {}},
    };
    // Each case is checked against the row's own link count, so "!9" with 3 links and "!1" with 0
    // links both fall outside the range and are rejected.
    for (const Case& c : cases) {
        const FlashLauncherCall got = ParseFlashLauncherCall(c.request, c.links);
        // Kind and link are compared separately, so a failure shows which field differs and the
        // row's label.
        EXPECT_EQ(got.kind, c.expected.kind) << c.what;
        EXPECT_EQ(got.link, c.expected.link) << c.what;
    }
}

}  // namespace
