// The call format between the game movie and its window.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "configuration/ConfigRecords.h"
#include "game/GameCommands.h"
#include "game/ScriptBridge.h"

namespace {

using namespace launcher::game;
using Args = std::vector<std::string>;

// Builds a request in the movie's call format: each argument goes inside its own <string> element
// within <arguments>. Arguments are inserted as given, with no escaping, so a row that needs an
// entity passes it already escaped, as "a&amp;b".
std::string Call(const std::string& name, const Args& strings) {
    std::string xml = "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>";
    for (const auto& s : strings) xml += "<string>" + s + "</string>";
    return xml + "</arguments></invoke>";
}

// ParseJsCallClient is expected to accept only an invoke element whose name is exactly
// "JsCallClient", with the letter case checked. It returns the string arguments in order, skips
// empty and non-string elements, keeps at most eight and decodes character references. A missing
// arguments element gives an empty list. nullopt marks a refused request.
TEST(ScriptBridge, RequestParsingTable) {
    struct Case {
        const char* what;
        std::string request;
        std::optional<Args> arguments;
    };
    // Nine strings "1" to "9": the parser keeps the first eight and drops "9" rather than refusing
    // the whole request.
    const std::string nine = Call("JsCallClient", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    const Case cases[] = {
        {"title command", Call("JsCallClient", {"6", "X"}), Args{"6", "X"}},
        {"other function", Call("ClientCallJs", {"6", "X"}), std::nullopt},
        {"other letter case", Call("jscallclient", {"6", "X"}), std::nullopt},
        {"no name", "<invoke><arguments><string>1</string></arguments></invoke>", std::nullopt},
        {"not xml", "JsCallClient 6 X", std::nullopt},
        {"no invoke", "<call name=\"JsCallClient\"/>", std::nullopt},
        {"empty string takes no position", Call("JsCallClient", {"4", "", "L"}), Args{"4", "L"}},
        {"nine strings keep eight", nine, Args{"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"no arguments element", "<invoke name=\"JsCallClient\"/>", Args{}},
        {"character references decoded", Call("JsCallClient", {"6", "a&amp;b"}), Args{"6", "a&b"}},
        {"other elements skipped",
         "<invoke name=\"JsCallClient\"><arguments><string>6</string><number>1</number>"
         "<string>Y</string></arguments></invoke>",
         Args{"6", "Y"}},
        {"too long", Call("JsCallClient", {"6", std::string(1000, 'x')}), std::nullopt},
    };
    // The streamed label names the failing row, because the message has no other way to tell the
    // rows apart.
    for (const Case& c : cases) EXPECT_EQ(ParseJsCallClient(c.request), c.arguments) << c.what;

    // The limit counts the terminator: 1023 bytes pass, 1024 do not.
    const std::string head = "<invoke name=\"JsCallClient\"><arguments><string>6</string><string>";
    const std::string tail = "</string></arguments></invoke>";
    // The padding is 1023 minus the head and tail lengths, so the whole request is exactly 1023
    // bytes. Its size is asserted on the next line, so a change to head or tail cannot silently
    // move the boundary.
    const std::string fits = head + std::string(1023 - head.size() - tail.size(), 'y') + tail;
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_TRUE(ParseJsCallClient(fits));
    // One more 'y' is spliced in right after head, which gives 1024 bytes, the first size the
    // parser must refuse.
    EXPECT_FALSE(ParseJsCallClient(head + std::string(1, 'y') + fits.substr(head.size())));
}

// Expected parsing: leading spaces and a sign are accepted, digits are read up to the first
// non-digit ("10abc" gives 10), and text with no digits gives 0.
TEST(ScriptBridge, CommandNumbers) {
    const std::pair<const char*, int> cases[] = {
        {"06", 6}, {"  7", 7}, {"+3", 3}, {"-1", -1}, {"10abc", 10}, {"abc", 0}, {"", 0},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(ParseCommandNumber(text), number) << text;
}

// The first argument's number picks the action ("06" reads as 6). Commands 4, 6 and 8 need a
// second argument, which becomes command.argument; without it they give kNone. Command 10 picks
// its action from the second argument: 1 restart, 3 close, 4 leave full screen, 5 enter full
// screen; any other value or none gives kNone. Command 5, command 11 and non-numbers give kNone.
TEST(ScriptBridge, CommandTable) {
    struct Case {
        Args arguments;
        JsAction action;
        std::string argument;
    };
    const Case cases[] = {
        {{}, JsAction::kNone, ""},
        {{"1"}, JsAction::kClose, ""},
        {{"2"}, JsAction::kRestart, ""},
        {{"3"}, JsAction::kEnableFunctionKeys, ""},
        {{"4", "http://x/?a=1;b=2"}, JsAction::kSetLinkButton, "http://x/?a=1;b=2"},
        {{"4"}, JsAction::kNone, ""},
        {{"5", "anything"}, JsAction::kNone, ""},
        {{"06", "X"}, JsAction::kSetTitle, "X"},
        {{"6"}, JsAction::kNone, ""},
        {{"7"}, JsAction::kSendIdentity, ""},
        {{"8", "http://y/"}, JsAction::kShowLinkButton, "http://y/"},
        {{"8"}, JsAction::kNone, ""},
        {{"9"}, JsAction::kFlashTaskbar, ""},
        {{"10", "1"}, JsAction::kRestart, ""},
        {{"10", "2"}, JsAction::kNone, ""},
        {{"10", "3"}, JsAction::kClose, ""},
        {{"10", "4"}, JsAction::kLeaveFullScreen, ""},
        {{"10", "5"}, JsAction::kEnterFullScreen, ""},
        {{"10", "6"}, JsAction::kNone, ""},
        {{"10"}, JsAction::kNone, ""},
        {{"11"}, JsAction::kNone, ""},
        {{"letters"}, JsAction::kNone, ""},
    };
    for (const Case& c : cases) {
        const JsCommand command = DecodeJsCommand(c.arguments);
        // The label avoids indexing the empty argument list of the first row.
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(command.action, c.action) << label;
        EXPECT_EQ(command.argument, c.argument) << label;
    }
}

// Command 0 sends the text unescaped as the single argument of _InitGameParams. Every other
// command calls ClientCallJs with the command number first, then the text split at commas.
TEST(ScriptBridge, MovieCallTexts) {
    struct Case {
        int command;
        std::string text;
        std::string request;
    };
    const Case cases[] = {
        // Game parameters go in unescaped, "&" and spacing intact.
        {0, "user=7&key=a  b",
         "<invoke name=\"_InitGameParams\"><arguments><string>user=7&key=a  b</string>"
         "</arguments></invoke>"},
        {2, FormatCallValues("%d,%d", 640, 12),
         "<invoke name=\"ClientCallJs\"><arguments><string>2</string><string>640</string>"
         "<string>12</string></arguments></invoke>"},
        {6, FormatCallValues("%d", 0),
         "<invoke name=\"ClientCallJs\"><arguments><string>6</string><string>0</string>"
         "</arguments></invoke>"},
        // An empty channel drops its position: the values split at "," lose empty pieces.
        {5, FormatCallValues("%s,%s,%s", "00-1a-2b-4d-5e-6f", "127.0.0.1", ""),
         "<invoke name=\"ClientCallJs\"><arguments><string>5</string>"
         "<string>00-1a-2b-4d-5e-6f</string><string>127.0.0.1</string></arguments></invoke>"},
        {5, FormatCallValues("%s,%s,%s", "00-00-00-00-00-00", "1.2.3.4", "web&x"),
         "<invoke name=\"ClientCallJs\"><arguments><string>5</string>"
         "<string>00-00-00-00-00-00</string><string>1.2.3.4</string><string>web&x</string>"
         "</arguments></invoke>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildMovieCall(c.command, c.text), c.request) << c.command;
}

// Empty pieces are dropped (",,a,,b," gives a, b), empty input gives no pieces, and at most eight
// pieces are kept: ten values come back as "1" to "8".
TEST(ScriptBridge, ValuesSplitAndLimits) {
    EXPECT_EQ(SplitCallValues(",,a,,b,"), (Args{"a", "b"}));
    EXPECT_EQ(SplitCallValues(""), Args{});
    EXPECT_EQ(SplitCallValues("1,2,3,4,5,6,7,8,9,10"),
              (Args{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // The formatted text holds 63 characters.
    EXPECT_EQ(FormatCallValues("%s", std::string(100, 'z').c_str()), std::string(63, 'z'));
}

// An empty caption is replaced by the second argument; a non-empty one is kept as it is.
TEST(GameCommands, ConfirmCaptionFallsBackToTheExecutableName) {
    EXPECT_EQ(ConfirmCaption("", "Launcher"), "Launcher");
    EXPECT_EQ(ConfirmCaption("My Game", "Launcher"), "My Game");
}

// Each MenuInfo type maps to a command id: 1 to 2035, 4 to 2038, 5 to 2039, 9 to 2043. Type 4 gets
// the version appended to its title. Only the type 5 item follows autorun, and running both values
// shows the other items stay unchecked.
TEST(GameCommands, SettingsMenuItems) {
    std::vector<MenuInfo> menus(4);
    std::snprintf(menus[0].title, sizeof menus[0].title, "Relogin");
    menus[0].type = 1;
    std::snprintf(menus[1].title, sizeof menus[1].title, "Version ");
    menus[1].type = 4;
    std::snprintf(menus[2].title, sizeof menus[2].title, "Start with the session");
    menus[2].type = 5;
    std::snprintf(menus[3].title, sizeof menus[3].title, "Nothing");
    menus[3].type = 9;

    for (bool autorun : {false, true}) {
        const auto items = SettingsMenuItems(menus, "1.01", autorun);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].commandId, 2035);
        EXPECT_EQ(items[0].text, "Relogin");
        EXPECT_EQ(items[1].commandId, 2038);
        EXPECT_EQ(items[1].text, "Version 1.01");
        EXPECT_EQ(items[2].commandId, 2039);
        EXPECT_EQ(items[2].checked, autorun);
        EXPECT_FALSE(items[0].checked);
        EXPECT_EQ(items[3].commandId, 2043);
    }
    // The version item is cut to 67 characters.
    const std::string longVersion(80, 'v');
    // "Version " (8 characters) plus 80 'v's would make 88 characters; the item text is expected
    // to stop at 67.
    EXPECT_EQ(SettingsMenuItems({menus[1]}, longVersion.c_str(), false)[0].text.size(), 67);
}

}  // namespace
