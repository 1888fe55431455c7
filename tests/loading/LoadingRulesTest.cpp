// The loading dialog's plain rules: address, tips, hash key text, game parameters and
// the zipped dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "configuration/MemoryZip.h"
#include "loading/DictionaryArchive.h"
#include "loading/GameParameters.h"
#include "loading/LoadingRules.h"

namespace launcher {
namespace {

// AppendPortParameters starts the query with '?' when the address has none and joins it with '&'
// when it has one. An address that already ends in '?' therefore becomes "?&connectPort=…". An
// empty address yields the bare query.
TEST(LoadingRules, PortParametersJoinTheQuery) {
    struct Case {
        const char* address;
        int port;
        const char* expected;
    } cases[] = {
        {"http://g/play", 9898, "http://g/play?connectPort=9898&clientversionz=2"},
        {"http://g/play?sid=7", 9898, "http://g/play?sid=7&connectPort=9898&clientversionz=2"},
        {"http://g/play?", 9899, "http://g/play?&connectPort=9899&clientversionz=2"},
        {"", 1, "?connectPort=1&clientversionz=2"},
    };
    // Streaming the address names the failing case, because all cases share one test.
    for (const Case& c : cases)
        EXPECT_EQ(AppendPortParameters(c.address, c.port), c.expected) << c.address;
}

// With three tips, success formats tips[1] with the step (3 gives "step (3/4)...") and failure
// appends the address to tips[2]. With two tips there is no failure text, so failure gives
// nullopt. A single tip gives nullopt even on success. IndexTip reads by position and gives
// nullopt on an empty list.
TEST(LoadingRules, StepTips) {
    const std::vector<std::string> three{"start", "step (%d/4)...", "failed:"};
    const std::vector<std::string> two{"start", "step %d"};
    EXPECT_EQ(StepTip(three, 3, true, "http://x"), "step (3/4)...");
    EXPECT_EQ(StepTip(three, 1, false, "http://x/a?b=1"), "failed:http://x/a?b=1");
    EXPECT_EQ(StepTip(two, 2, true, ""), "step 2");
    EXPECT_EQ(StepTip(two, 2, false, "u"), std::nullopt);
    EXPECT_EQ(StepTip({"start"}, 1, true, ""), std::nullopt);
    EXPECT_EQ(IndexTip(three, 0), "start");
    EXPECT_EQ(IndexTip({}, 0), std::nullopt);
}

// Only the first %d takes the number and %% collapses to one %. A second %d, %s, %n and a lone
// trailing % all stay as literal text, so no conversion ever reads a missing argument.
TEST(LoadingRules, StepFormatNeverReadsArgumentsItWasNotGiven) {
    EXPECT_EQ(FormatStepNumber("(%d/4)", 2), "(2/4)");
    EXPECT_EQ(FormatStepNumber("100%% %d %d", 4), "100% 4 %d");
    EXPECT_EQ(FormatStepNumber("%s %n %d", 1), "%s %n 1");
    EXPECT_EQ(FormatStepNumber("ends in %", 1), "ends in %");
}

// Both numbers wrap to their low 32 bits. For example 8589934593 = 2·2^32 + 1 gives 1, 4294967298
// = 2^32 + 2 gives 2, and -1 gives 0xFFFFFFFF. A leading '+' is accepted and trailing junk after
// the digits is ignored. A second token with no digits reads as 0 and still counts as valid, but a
// missing second token makes the text invalid, even when whitespace follows the first number.
TEST(LoadingRules, HashKeyText) {
    struct Case {
        const char* text;
        bool valid;
        std::uint32_t frame;
        std::uint32_t dictionary;
    } cases[] = {
        {"123 456", true, 123, 456},
        {"123    456\r\n", true, 123, 456},
        // CRC-32 values with the top bit set keep their low 32 bits, not a clamp.
        {"4294967295 3000000000", true, 4294967295u, 3000000000u},
        {"8589934593 4294967298", true, 1, 2},
        {"-1 5", true, 0xFFFFFFFFu, 5},
        {"+7 8", true, 7, 8},
        {"12abc 34xyz", true, 12, 34},
        {"123 x", true, 123, 0},
        {"123", false, 0, 0},
        {"123   ", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto values = ParseHashKeyText(c.text);
        // ASSERT ends the test at the first validity mismatch, so frame and dictionary are
        // compared only for cases expected to parse.
        ASSERT_EQ(values.has_value(), c.valid) << c.text;
        if (!values) continue;
        EXPECT_EQ(values->frame, c.frame) << c.text;
        EXPECT_EQ(values->dictionary, c.dictionary) << c.text;
    }
}

// The separator is added only when the base lacks a trailing slash, so both forms produce exactly
// one slash.
TEST(LoadingRules, JoinAddressAddsOneSlash) {
    EXPECT_EQ(JoinAddress("http://c/res", "hashkey.txt"), "http://c/res/hashkey.txt");
    EXPECT_EQ(JoinAddress("http://c/res/", "hashkey.txt"), "http://c/res/hashkey.txt");
}

// kOk needs a root element literally named root with non-empty text in flashVars, cdnUrl and
// asynUrl, in any order. An XML declaration, attributes and unrelated siblings do not matter. An
// absent, empty or element-only value gives kMissingValue. A differently named root, non-XML text
// or empty input gives kNoRoot.
TEST(GameParametersDocument, Values) {
    struct Case {
        const char* xml;
        GameParametersStatus status;
    } cases[] = {
        {"<root><flashVars>a=1&amp;b=2</flashVars><cdnUrl>http://c/</cdnUrl><asynUrl>http://n</"
         "asynUrl></root>",
         GameParametersStatus::kOk},
        {"<?xml version=\"1.0\"?><root x=\"1\"><other/><asynUrl>n</asynUrl><cdnUrl>c</cdnUrl>"
         "<flashVars>f</flashVars></root>",
         GameParametersStatus::kOk},
        {"<root><flashVars>f</flashVars><cdnUrl>c</cdnUrl></root>",
         GameParametersStatus::kMissingValue},
        {"<root><flashVars></flashVars><cdnUrl>c</cdnUrl><asynUrl>n</asynUrl></root>",
         GameParametersStatus::kMissingValue},
        {"<root><flashVars><b>f</b></flashVars><cdnUrl>c</cdnUrl><asynUrl>n</asynUrl></root>",
         GameParametersStatus::kMissingValue},
        {"<params><flashVars>f</flashVars><cdnUrl>c</cdnUrl><asynUrl>n</asynUrl></params>",
         GameParametersStatus::kNoRoot},
        {"not xml at all", GameParametersStatus::kNoRoot},
        {"", GameParametersStatus::kNoRoot},
    };
    for (const Case& c : cases) {
        GameParameters parameters;
        // The parser takes a pointer and an int length, so each case is copied into a string to
        // supply both.
        const std::string xml = c.xml;
        EXPECT_EQ(ParseGameParameters(xml.data(), static_cast<int>(xml.size()), parameters),
                  c.status)
            << c.xml;
    }
    // The decoded values show that &amp; becomes '&' and that cdnUrl keeps its trailing slash as
    // written.
    const std::string xml =
        "<root><flashVars>a=1&amp;b=2</flashVars><cdnUrl>http://c/</cdnUrl><asynUrl>http://n</"
        "asynUrl></root>";
    GameParameters parameters;
    ASSERT_EQ(ParseGameParameters(xml.data(), static_cast<int>(xml.size()), parameters),
              GameParametersStatus::kOk);
    EXPECT_EQ(parameters.flashVars, "a=1&b=2");
    EXPECT_EQ(parameters.cdnUrl, "http://c/");
    EXPECT_EQ(parameters.asynUrl, "http://n");
}

// Uses EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
// void.
std::vector<std::uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    MemoryZipWriter writer;
    for (const auto& [name, content] : entries)
        EXPECT_TRUE(writer.Add(name, content.data(), content.size()));
    EXPECT_TRUE(writer.Finish());
    return writer.Bytes();
}

// "readme" comes first, so a match on "HashDict.TXT" shows the lookup scans past other entries and
// ignores letter case.
TEST(DictionaryArchiveEntry, FoundWithoutRegardToCase) {
    const auto zip = Zip({{"readme", "x"}, {"HashDict.TXT", "records"}});
    std::vector<std::uint8_t> content;
    ASSERT_EQ(ExtractDictionaryEntry(zip.data(), zip.size(), "hashdict.txt", content),
              DictionaryArchiveStatus::kOk);
    EXPECT_EQ(std::string(content.begin(), content.end()), "records");
}

// Bytes that merely start with "PK", and a null pointer with size zero, both count as not a zip.
// An archive lacking the entry and one whose entry is zero bytes long both report kEntryNotFound.
TEST(DictionaryArchiveEntry, Failures) {
    const auto other = Zip({{"other.txt", "x"}});
    const auto empty = Zip({{"hashdict.txt", ""}});
    const std::string notZip = "PK but not an archive";
    std::vector<std::uint8_t> content;
    EXPECT_EQ(ExtractDictionaryEntry(notZip.data(), notZip.size(), "hashdict.txt", content),
              DictionaryArchiveStatus::kNotZip);
    EXPECT_EQ(ExtractDictionaryEntry(nullptr, 0, "hashdict.txt", content),
              DictionaryArchiveStatus::kNotZip);
    EXPECT_EQ(ExtractDictionaryEntry(other.data(), other.size(), "hashdict.txt", content),
              DictionaryArchiveStatus::kEntryNotFound);
    EXPECT_EQ(ExtractDictionaryEntry(empty.data(), empty.size(), "hashdict.txt", content),
              DictionaryArchiveStatus::kEntryNotFound);
}

// The directory record declares the size; a huge one is refused before any allocation.
TEST(DictionaryArchiveEntry, DeclaredSizeAboveTheLimitIsNotFound) {
    auto zip = Zip({{"hashdict.txt", "records"}});
    // Central directory header (PK\1\2): uncompressed size at offset 24.
    const std::uint8_t signature[] = {'P', 'K', 1, 2};
    // Only one entry is written, so the first central directory signature belongs to hashdict.txt.
    auto at = std::search(zip.begin(), zip.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, zip.end());
    // A declared size of about 2 GiB, while the real content is 7 bytes.
    const std::uint32_t huge = 0x7FFFFFFF;
    std::memcpy(&*(at + 24), &huge, 4);
    std::vector<std::uint8_t> content;
    EXPECT_EQ(ExtractDictionaryEntry(zip.data(), zip.size(), "hashdict.txt", content),
              DictionaryArchiveStatus::kEntryNotFound);
    // The output buffer stays empty, so a refused entry leaves no partial content behind.
    EXPECT_TRUE(content.empty());
}

}  // namespace
}  // namespace launcher
