// cg.txt as start-up reads it: the dialect, defaults, checks and field sizes.
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "PackageFixtures.h"
#include "configuration/LauncherConfig.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using testsupport::ScriptedMessageBoxes;

// The smallest file start-up accepts, followed by the case's own lines.
std::string Ini(const std::string& globalLines, const std::string& sections = "") {
    // The case's lines come after the required keys, so a case that repeats linkCount or aesKey
    // overrides them, because the last duplicate wins.
    return "[global]\nlinkCount=1\naesKey=0123456789abcdef\n" + globalLines + "\n" + sections;
}

// loads is LoadConfig's expected result. A null message means no box at all, and check runs even
// when loading is expected to fail.
struct ConfigCase {
    const char* name;
    std::string text;
    bool loads = true;
    const char* message = nullptr;  // expected text; caption checked alongside
    const char* caption = nullptr;
    std::function<void(const LauncherConfig&)> check;
};

std::string Repeat(const std::string& piece, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += piece;
    return result;
}

// Invalid sequences are replaced when decoded into a QString, so the re-encoded bytes match the
// input only for valid UTF-8.
bool IsValidUtf8(const char* text) { return QString::fromUtf8(text).toUtf8() == QByteArray(text); }

const ConfigCase kCases[] = {
    {"CommentOnValueLineBelongsToValue", Ini("minGameWidth=1000   ; smallest width"), true, nullptr,
     nullptr,
     [](const LauncherConfig& c) {
         // The number is read from the value's leading digits, so "1000   ; smallest width" yields
         // 1000, while the untouched height keeps its default of 600.
         EXPECT_EQ(c.minGameWidth, 1000);
         EXPECT_EQ(c.minGameHeight, 600);
     }},
    {"HexAndWordsReadAsZero", Ini("port=0x50\nconnectPort=abc\nloginTextX=  -5px\nloginTextY=+7"),
     true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // Parsing stops at the first non-digit: "0x50" gives 0, "abc" gives 0, "  -5px" gives -5
         // after the leading spaces, and "+7" gives 7.
         EXPECT_EQ(c.port, 0);
         EXPECT_EQ(c.connectPort, 0);
         EXPECT_EQ(c.loginTextX, -5);
         EXPECT_EQ(c.loginTextY, 7);
     }},
    {"EchoPageAddressIsRead", Ini("ipEchoUrl=http://echo.example/ip?fmt=text"), true, nullptr,
     nullptr,
     [](const LauncherConfig& c) { EXPECT_STREQ(c.ipEchoUrl, "http://echo.example/ip?fmt=text"); }},
    {"EchoPageAddressDefaultsToEmpty", Ini(""), true, nullptr, nullptr,
     [](const LauncherConfig& c) { EXPECT_STREQ(c.ipEchoUrl, ""); }},
    {"EmptyValueIsEmptyNotDefault", Ini("port=\nspid="), true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // A key that is present but empty gives 0 and "", not the defaults 80 and "kdvn_rox".
         EXPECT_EQ(c.port, 0);
         EXPECT_STREQ(c.spid, "");
     }},
    {"OutOfRangeNumbersClamp", Ini("logx=99999999999\nlogy=-99999999999"), true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // Values outside the int32 range saturate at its limits instead of wrapping.
         EXPECT_EQ(c.logx, INT32_MAX);
         EXPECT_EQ(c.logy, INT32_MIN);
     }},
    {"MissingKeysGiveDefaults", Ini(""), true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         EXPECT_EQ(c.minGameWidth, 800);
         EXPECT_EQ(c.minGameHeight, 600);
         EXPECT_EQ(c.port, 80);
         EXPECT_EQ(c.connectPort, 0);
         EXPECT_EQ(c.titleColor, 16777215u);
         EXPECT_STREQ(c.spid, "kdvn_rox");
         EXPECT_STREQ(c.hashkey, "hashkey.txt");
         EXPECT_STREQ(c.hashdicttxt, "hashdict.txt");
         EXPECT_STREQ(c.hashdictzip, "hashdict.zip");
         EXPECT_STREQ(c.swf, "GameFrame.dat");
         EXPECT_STREQ(c.suffix, "cbp,swf,zip,txt,dat");
         EXPECT_STREQ(c.gameheader, "");
         EXPECT_FALSE(c.BoLihk || c.BoRegedit || c.BoPlaySwf);
         // All edges default to 9, and tips always holds five entries, all empty by default.
         for (int edge : c.edges) EXPECT_EQ(edge, 9);
         ASSERT_EQ(c.tips.size(), 5u);
         for (const auto& tip : c.tips) EXPECT_EQ(tip, "");
         EXPECT_TRUE(c.menus.empty() && c.gamePics.empty() && c.gameButtons.empty());
     }},
    {"FlagsAreOneOrMore", Ini("BoLihk=2\nBoRegedit=-1\nBoPlaySwf=yes"), true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // A flag is set only for a value of 1 or more: 2 sets it, -1 does not, and "yes" reads as
         // 0.
         EXPECT_TRUE(c.BoLihk);
         EXPECT_FALSE(c.BoRegedit);
         EXPECT_FALSE(c.BoPlaySwf);
     }},
    {"NamesIgnoreCase",
     "[ GLOBAL ]\nLinkCount=1\nAESKEY=0123456789abcdef\nMINGAMEWIDTH = "
     "1024\n[LINK1]\nURL=http://a/\n",
     true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // Section and key names ignore case, and spaces inside the brackets and around '=' are
         // trimmed.
         EXPECT_EQ(c.minGameWidth, 1024);
         ASSERT_EQ(c.links.size(), 1u);
         EXPECT_STREQ(c.links[0].url, "http://a/");
     }},
    {"ByteOrderMarkAndCrLf",
     "\xEF\xBB\xBF; type codes: 1 link\r\n[global]\r\nlinkCount=1\r\naesKey=0123456789abcdef\r\n"
     "title=\xE5\x90\xAF\xE5\x8A\xA8\r\n",
     true, nullptr, nullptr,
     [](const LauncherConfig& c) { EXPECT_STREQ(c.title, "\xE5\x90\xAF\xE5\x8A\xA8"); }},
    {"CarriageReturnsBlanksAndHashComments",
     "\r  # comment\r[global]\r\t linkCount = 1\r aesKey=0123456789abcdef\r#title=no\r"
     "title =  padded value  \r",
     true, nullptr, nullptr,
     [](const LauncherConfig& c) { EXPECT_STREQ(c.title, "padded value"); }},
    {"LastDuplicateKeyWinsAndSectionsMerge",
     Ini("title=first\ntitle=second", "[global]\nversion=1.2\n"), true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // A second [global] section adds to the first instead of replacing it.
         EXPECT_STREQ(c.title, "second");
         EXPECT_STREQ(c.version, "1.2");
     }},
    {"AesKeyMissingUsesDefault", "[global]\nlinkCount=1\n", true, nullptr, nullptr,
     [](const LauncherConfig& c) { EXPECT_STREQ(c.aesKey, "PlumTreeOrchard7"); }},
    {"AesKey15", "[global]\nlinkCount=1\naesKey=0123456789abcde\n", false, "len error", "load fail",
     nullptr},
    {"AesKey17", "[global]\nlinkCount=1\naesKey=0123456789abcdefg\n", false, "len error",
     "load fail", nullptr},
    {"AesKey40", "[global]\nlinkCount=1\naesKey=" + std::string(40, 'k') + "\n", false, "len error",
     "load fail", nullptr},
    {"AesKeyCheckedBeforeLinkCount", "[global]\nlinkCount=0\naesKey=short\n", false, "len error",
     "load fail", nullptr},
    {"LinkCountZeroFailsSilently",
     "[global]\nlinkCount=0\naesKey=0123456789abcdef\nmenuCount=1\npicCount=1\n[menu1]\ntitle=m\n",
     false, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // linkCount 0 fails with no message and no records are read, although the tips are read
         // before the check.
         EXPECT_TRUE(c.links.empty());
         EXPECT_TRUE(c.menus.empty());
         EXPECT_TRUE(c.gamePics.empty());
         EXPECT_EQ(c.tips.size(), 5u);  // read before the check
     }},
    {"LinkCountMissingFailsSilently", "[global]\naesKey=0123456789abcdef\n", false, nullptr,
     nullptr, nullptr},
    {"RecordsRead",
     Ini("linkCount=2\nmenuCount=1\npicCount=1\ngameButtonCount=1\nedgeImage3=4\n"
         "tipmsg2=second\ntitleColor=255",
         "[link1]\nurl=http://news/\nx=1\ny=2\nwidth=300\nheight=200\ntype=4\n"
         "[link2]\ntype=3\nx=10\n"
         "[menu1]\ntitle=Clear\ntype=2\n"
         "[gamePic1]\nx=5\ny=6\nwidth=7\nheight=8\ninterval=100\ncount=3\n"
         "[gamebutton1]\nx=-20\ny=4\ntype=8\nimage=2\ncolor=65280\ntitle=Boss\nurl=http://b/\n"),
     true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // link2 has no url, so it gets "_blank"; the button's negative x and its colour are kept
         // as written.
         ASSERT_EQ(c.links.size(), 2u);
         EXPECT_STREQ(c.links[0].url, "http://news/");
         EXPECT_EQ(c.links[0].x, 1);
         EXPECT_EQ(c.links[0].y, 2);
         EXPECT_EQ(c.links[0].width, 300);
         EXPECT_EQ(c.links[0].height, 200);
         EXPECT_EQ(c.links[0].type, 4);
         EXPECT_STREQ(c.links[1].url, "_blank");
         EXPECT_EQ(c.links[1].type, 3);
         ASSERT_EQ(c.menus.size(), 1u);
         EXPECT_STREQ(c.menus[0].title, "Clear");
         EXPECT_EQ(c.menus[0].type, 2);
         ASSERT_EQ(c.gamePics.size(), 1u);
         const GamePicInfo& pic = c.gamePics[0];
         EXPECT_EQ(pic.x + pic.y + pic.width + pic.height, 5 + 6 + 7 + 8);
         EXPECT_EQ(pic.interval, 100);
         EXPECT_EQ(pic.count, 3);
         ASSERT_EQ(c.gameButtons.size(), 1u);
         const GameButtonInfo& button = c.gameButtons[0];
         EXPECT_EQ(button.x, -20);
         EXPECT_EQ(button.y, 4);
         EXPECT_EQ(button.type, 8);
         EXPECT_EQ(button.image, 2);
         EXPECT_EQ(button.color, 65280u);
         EXPECT_STREQ(button.title, "Boss");
         EXPECT_STREQ(button.url, "http://b/");
         EXPECT_EQ(c.edges[2], 4);
         EXPECT_EQ(c.edges[0], 9);
         EXPECT_EQ(c.tips[0], "");
         EXPECT_EQ(c.tips[1], "second");
         EXPECT_EQ(c.titleColor, 255u);
         // ColorValueToRgb maps the stored 255 to 0xFF0000.
         EXPECT_EQ(ColorValueToRgb(c.titleColor), 0xFF0000u);
     }},
    {"MissingRecordSectionsGiveDefaults",
     Ini("linkCount=2\nmenuCount=1\npicCount=1\ngameButtonCount=1", "[link1]\ntype=1\n"), true,
     nullptr, nullptr,
     [](const LauncherConfig& c) {
         // Records whose sections are missing still exist, with defaults: url "_blank", type 0,
         // empty titles, width 0, and button colour 16777215.
         ASSERT_EQ(c.links.size(), 2u);
         EXPECT_STREQ(c.links[1].url, "_blank");
         EXPECT_EQ(c.links[1].type, 0);
         ASSERT_EQ(c.menus.size(), 1u);
         EXPECT_STREQ(c.menus[0].title, "");
         ASSERT_EQ(c.gamePics.size(), 1u);
         EXPECT_EQ(c.gamePics[0].width, 0);
         ASSERT_EQ(c.gameButtons.size(), 1u);
         EXPECT_EQ(c.gameButtons[0].color, 16777215u);
         EXPECT_STREQ(c.gameButtons[0].url, "");
     }},
    {"LongValuesCutToFieldSize",
     Ini("title=" + std::string(200, 't') + "\nspid=" + std::string(30, 's') + "\ncloseMsg=" +
             Repeat("\xE4\xB8\xAD", 30) + "\ngameButtonCount=1\ntipmsg1=" + std::string(500, 'x'),
         "[link1]\nurl=" + std::string(300, 'u') +
             "\n[gamebutton1]\ntitle=" + std::string(40, 'b') + "\n"),
     true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // Each field is cut to its own byte limit: title 127, spid 19, link url 255, button title
         // 31.
         EXPECT_EQ(std::strlen(c.title), 127u);
         EXPECT_EQ(std::strlen(c.spid), 19u);
         EXPECT_EQ(std::strlen(c.links[0].url), 255u);
         EXPECT_EQ(std::strlen(c.gameButtons[0].title), 31u);
         // 63 bytes hold exactly 21 three-byte characters.
         EXPECT_EQ(std::strlen(c.closeMsg), 63u);
         EXPECT_TRUE(IsValidUtf8(c.closeMsg));
         EXPECT_EQ(c.tips[0].size(), 500u);  // tips have no size limit
     }},
    {"MultiByteCutStopsAtCharacterBoundary", Ini("notityTitle=a" + Repeat("\xE4\xB8\xAD", 30)),
     true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // The next three-byte character would go past the field's limit, so it is dropped whole
         // rather than split.
         EXPECT_EQ(std::strlen(c.notityTitle), 61u);  // "a" + 20 characters of 3 bytes
         EXPECT_TRUE(IsValidUtf8(c.notityTitle));
     }},
    {"UnclosedHeaderLineIgnored",
     "\xEF\xBB\xBF[global]\nlinkCount=1\n  [broken header\naesKey=0123456789abcdef\n"
     "[link1\r\ntitle=kept\n[link1]\nurl=http://l/ ] [\n",
     true, nullptr, nullptr,
     [](const LauncherConfig& c) {
         // "[broken header" and "[link1\r" have no closing bracket and are skipped, so title=kept
         // stays in [global]; a value keeps any brackets it contains.
         EXPECT_STREQ(c.title, "kept");
         EXPECT_STREQ(c.links[0].url, "http://l/ ] [");
     }},
    {"KeysOutsideSectionsAndBadLinesIgnored",
     "linkCount=0\n=novalue\n[global]\nlinkCount=1\njustakey\naesKey=0123456789abcdef\n"
     "title=a=b\n",
     true, nullptr, nullptr, [](const LauncherConfig& c) { EXPECT_STREQ(c.title, "a=b"); }},
};

// Keeps test output readable: a case prints as its name.
void PrintTo(const ConfigCase& testCase, std::ostream* out) { *out << testCase.name; }

class ConfigFileTest : public ::testing::TestWithParam<ConfigCase> {};

// LoadIniFromText only parses the text; LoadConfig then applies the defaults and checks. The
// recorder exists before either call, so every box shown is captured.
TEST_P(ConfigFileTest, LoadsAsStartUpDoes) {
    const ConfigCase& testCase = GetParam();
    ScriptedMessageBoxes recorder;
    LauncherConfig config;
    ASSERT_TRUE(config.LoadIniFromText(testCase.text));
    EXPECT_EQ(config.LoadConfig(), testCase.loads);
    if (testCase.message != nullptr) {
        ASSERT_EQ(recorder.Boxes().size(), 1u);
        EXPECT_EQ(recorder.Boxes()[0].text, testCase.message);
        EXPECT_EQ(recorder.Boxes()[0].caption, testCase.caption);
    } else {
        EXPECT_TRUE(recorder.Boxes().empty());
    }
    if (testCase.check) testCase.check(config);
}

// Each case is named after its own name field.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The fallback applies only when the section or the key is missing: an empty value gives 0 or "",
// names ignore case, and " 42 apples" reads as 42.
TEST(ConfigFileTest, GetIntAndGetStringFallBackOnlyWhenMissing) {
    LauncherConfig config;
    ASSERT_TRUE(config.LoadIniFromText("[s]\nempty=\nnum= 42 apples\n"));
    EXPECT_EQ(config.GetInt("s", "missing", 7), 7);
    EXPECT_EQ(config.GetInt("other", "num", 7), 7);
    EXPECT_EQ(config.GetInt("s", "empty", 7), 0);
    EXPECT_EQ(config.GetInt("S", "NUM", 7), 42);
    EXPECT_STREQ(config.GetString("s", "missing", "dflt"), "dflt");
    EXPECT_STREQ(config.GetString("s", "empty", "dflt"), "");
}

}  // namespace
