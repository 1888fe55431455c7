/*
 * Tests the UTF-16 printf-style formatter, the Log and LogError entry points that route formatted
 * lines to a replaceable sink, the file sink, and AddressForLog. The LogTest fixture installs a
 * lambda sink that records level, text and length and returns 42, so a test can check that Log
 * returns the sink's result. TearDown installs an empty sink so later tests start with none. The
 * formatter cases pin down the conversions and size prefixes it accepts, that %s and %c read wide
 * text while %hs, %S, %hc and %C read narrow text, and how unknown or trailing percent signs pass
 * through.
 */
#include "orblib/Log.h"
#include "orblib/LogAddress.h"
#include "orblib/string/FormatUtf16.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

using orblib::string::FormatUtf16;
using orblib::string::FormatUtf16String;

namespace {

struct Captured {
    int level = 0;
    std::u16string text;
    // -1 marks an entry whose length was never set by the sink.
    int length = -1;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() {
        orblib::SetLogSink([this](int level, const char16_t* text, int length) {
            // The text is copied by the length passed in rather than by searching for a
            // terminator.
            lines.push_back({level, std::u16string(text, static_cast<size_t>(length)), length});
            return 42;
        });
    }
    void TearDown() override { orblib::SetLogSink({}); }

    std::vector<Captured> lines;
};

// Keeps ASCII units and turns each other unit into '?', only to make failure messages printable.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

TEST(FormatUtf16, Conversions) {
    const char16_t* wide = u"宽字";
    struct Case {
        std::u16string got;
        std::u16string want;
    };
    // The %hd and %hhu cases show size prefixes narrowing the value: 65537 and 257 both print as
    // 1.
    const Case cases[] = {
        {FormatUtf16String(u"%d|%i|%u", -5, 7, 4000000000u), u"-5|7|4000000000"},
        {FormatUtf16String(u"%x|%X|%08x|%#x|%o", 255, 255, 0xbeef, 16, 8),
         u"ff|FF|0000beef|0x10|10"},
        {FormatUtf16String(u"%5d|%-5d|%+d|%05d", 42, 42, 42, -42), u"   42|42   |+42|-0042"},
        {FormatUtf16String(u"%*d|%.*d", 4, 7, 3, 7), u"   7|007"},
        {FormatUtf16String(u"%lld|%I64d|%I64u|%llx", -1LL, 1LL << 40, ~0ULL, 1ULL << 36),
         u"-1|1099511627776|18446744073709551615|1000000000"},
        {FormatUtf16String(u"%ld|%zu|%hd|%hhu", -3L, size_t{9}, 65537, 257), u"-3|9|1|1"},
        {FormatUtf16String(u"%.2f|%g|%e", 3.14159, 0.5, 1.0), u"3.14|0.5|1.000000e+00"},
        {FormatUtf16String(u"%s|%ls|%ws", wide, u"ab", u"cd"), u"宽字|ab|cd"},
        {FormatUtf16String(u"%hs|%S", "中文", "narrow"), u"中文|narrow"},
        {FormatUtf16String(u"[%6s][%-4s][%.2s]", u"ab", u"x", u"xyz"), u"[    ab][x   ][xy]"},
        {FormatUtf16String(u"%c%c|%hc|%C", u'中', u'a', 'b', 'c'), u"中a|b|c"},
        {FormatUtf16String(u"%s|%hs", static_cast<const char16_t*>(nullptr),
                           static_cast<const char*>(nullptr)),
         u"(null)|(null)"},
        {FormatUtf16String(u"100%%|%q|end%"), u"100%|%q|end%"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << Utf8(c.got);
}

TEST(FormatUtf16, PercentNWritesNothing) {
    int target = 1234;
    // %n consumes its pointer argument without writing through it, so the following %d still
    // receives 5 and target keeps 1234.
    EXPECT_EQ(FormatUtf16String(u"ab%ncd%d", &target, 5), u"abcd5");
    EXPECT_EQ(target, 1234);
}

TEST(FormatUtf16, TruncatesToTheBufferAndTerminates) {
    char16_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Six slots hold five characters plus the terminator; the return is the count written, 5, not
    // the 8 the full result would need.
    EXPECT_EQ(FormatUtf16(buffer, 6, u"%s-%d", u"abcdef", 12), 5u);
    EXPECT_EQ(std::u16string(buffer), u"abcde");
    // A zero-sized buffer yields 0.
    EXPECT_EQ(FormatUtf16(buffer, 0, u"x"), 0u);
}

TEST(FormatUtf16, LongResultsGrowTheString) {
    const std::u16string longText(10000, u'x');
    // The string form grows past any fixed buffer: 10000 characters plus the two brackets give
    // 10002.
    EXPECT_EQ(FormatUtf16String(u"<%s>", longText.c_str()).size(), 10002u);
}

TEST(LogWithoutSink, ReturnsZeroAndFormatsNothing) {
    orblib::SetLogSink({});
    // A format that would read a bad pointer proves nothing is formatted.
    EXPECT_EQ(orblib::Log(2, u"%s", reinterpret_cast<const char16_t*>(16)), 0);
    EXPECT_EQ(orblib::LogError(5, u"%s", reinterpret_cast<const char16_t*>(16)), 0);
}

TEST_F(LogTest, LogPassesLevelTextAndLengthAndReturnsTheSinksResult) {
    EXPECT_EQ(orblib::Log(2, u"bind port %d", 9898), 42);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].text, u"bind port 9898");
    EXPECT_EQ(lines[0].length, 14);
}

TEST_F(LogTest, LogErrorAppendsCodeAndSystemTextAtLevelThree) {
    // LogError's first argument is an error code, not a level; the line goes out at level 3 as the
    // message, a space, the code, a space and ErrorText for that code.
    EXPECT_EQ(orblib::LogError(ECONNREFUSED, u"创建%s服务套接字失败", u"FileSrv"), 42);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 3);
    const std::u16string expected = u"创建FileSrv服务套接字失败 " +
                                    FormatUtf16String(u"%d ", ECONNREFUSED) +
                                    orblib::ErrorText(ECONNREFUSED);
    EXPECT_EQ(lines[0].text, expected);
    EXPECT_EQ(orblib::ErrorText(ECONNREFUSED), u"Connection refused");

    // A code of 0 is still appended together with its ErrorText.
    orblib::LogError(0, u"CCustomServerSocket::ServerSocketAcceptThreadRoutine错误");
    EXPECT_EQ(lines[1].text, u"CCustomServerSocket::ServerSocketAcceptThreadRoutine错误 0 " +
                                 orblib::ErrorText(0));
}

// Both entry points cut the line to the same 32766 units, so LogError's code and error text are
// dropped once the message alone fills the buffer.
TEST_F(LogTest, OverlongLinesAreCutToTheSharedBuffer) {
    const std::u16string longText(40000, u'y');
    orblib::Log(2, u"%s", longText.c_str());
    orblib::LogError(1, u"%s", longText.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.size(), 32766u);
    EXPECT_EQ(lines[1].text.size(), 32766u);
}

TEST(FileLogSink, AppendsStampedLinesFromSeveralThreads) {
    const testsupport::TempFolder folder("orblib-log");
    const auto dir = folder.Path();
    const auto path = dir / "launcher.log";
    { std::ofstream(path) << "earlier line\n"; }
    // The file already holds a line, so this checks that installing the sink appends instead of
    // truncating.
    ASSERT_TRUE(orblib::InstallFileLogSink(path.string()));

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Four threads write 50 lines each; every line must still match the stamped pattern as
            // a whole, so text from two threads mixed within one line would lower the count below
            // 200.
            for (int i = 0; i < 50; ++i) orblib::Log(2, u"线程 %d line %d", t, i);
        });
    for (auto& thread : threads) thread.join();
    // Level 3 from LogError is written with the [ERROR] tag, and the code 2 is followed by its
    // system text.
    orblib::LogError(2, u"open %hs", "x");
    // Detaches the file sink before the file is read back.
    orblib::SetLogSink({});

    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "earlier line");
    const std::regex info(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] 线程 \d line \d+)");
    int infoLines = 0;
    std::string last;
    while (std::getline(in, line)) {
        if (std::regex_match(line, info)) ++infoLines;
        last = line;
    }
    EXPECT_EQ(infoLines, 200);
    EXPECT_NE(last.find("[ERROR] open x 2 No such file or directory"), std::string::npos) << last;
    std::filesystem::remove_all(dir);

    // The folder was removed above, so a path under it cannot be opened and installation reports
    // false.
    EXPECT_FALSE(orblib::InstallFileLogSink((dir / "missing" / "x.log").string()));
}

TEST(Log, AddressesLoseQueryAndFragment) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://g.test/enter?ticket=abc&uid=7", "http://g.test/enter"},
        {"client://loadgame|http://g.test/x?session=1", "client://loadgame|http://g.test/x"},
        {"http://g.test/page#token=xyz", "http://g.test/page"},
        {"http://g.test/plain/", "http://g.test/plain/"},
        {"?only=query", ""},
        {"", ""},
    };
    // Everything from the first '?' or '#' onward is dropped, so an address that starts with '?'
    // is logged as an empty string.
    for (const auto& [address, logged] : cases) EXPECT_EQ(orblib::AddressForLog(address), logged);
}
