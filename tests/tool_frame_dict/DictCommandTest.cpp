/*
 * Runs launcher-tool dict over a small content tree and checks what it writes with the launcher's
 * own readers. The dictionary is parsed with ParseHashDictionary and compared entry by entry, and
 * the ZIP must hold the very same dictionary bytes. Once the dictionary and the frame file sit in
 * a cache, the hash key's two numbers must equal their check values. Further tests rename outputs,
 * change the suffix list, put the output inside the content, leave out the frame, and feed bad
 * input that must fail with a prefixed message and no output.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "cacheformat/CheckValue.h"
#include "cacheformat/ResourceTransforms.h"
#include "cacheformat/WholeFile.h"
#include "configuration/MemoryZip.h"
#include "fileserver/HashDictionary.h"
#include "support/Process.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RandomBytes;
using testsupport::ReadWholeFile;
using testsupport::RunProcess;
using testsupport::WriteWholeFile;

// zlib's CRC-32 of the bytes, cast to the signed 32-bit type the dictionary map holds.
std::int32_t Crc(const std::string& bytes) {
    return static_cast<std::int32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

launcher::HashDictionaryMap ParseDictionary(const std::string& bytes) {
    launcher::HashDictionaryMap map;
    launcher::ParseHashDictionary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  map);
    return map;
}

// The two numbers of the hash key file as the loading step reads them: F before the
// first space, D after the spaces, low 32 bits compared.
std::pair<std::uint32_t, std::uint32_t> ParseHashKey(const std::string& text) {
    const auto space = text.find(' ');
    EXPECT_NE(space, std::string::npos) << text;
    const auto frame = static_cast<std::uint32_t>(std::strtoll(text.c_str(), nullptr, 10));
    const auto dictionary =
        static_cast<std::uint32_t>(std::strtoull(text.c_str() + space + 1, nullptr, 10));
    return {frame, dictionary};
}

class DictCommandTest : public ::testing::Test {
protected:
    // The files cover a listed suffix at the top level and two folders deep, an unlisted suffix,
    // an empty file and a folder name containing a dot. Each has its own seeded random bytes, and
    // the frame file lies outside the content.
    void SetUp() override {
        files_ = {{"a.swf", RandomBytes(3000, 1)},
                  {"ui/skin.png", RandomBytes(700, 2)},
                  {"ui/deep/map.dat", RandomBytes(5, 3)},
                  {"empty.txt", ""},
                  {"data.v2/readme", RandomBytes(9, 4)}};
        for (const auto& [name, bytes] : files_) WriteWholeFile(content_.Path() / name, bytes);
        frame_ = RandomBytes(2048, 5);
        WriteWholeFile(other_ / "GameFrame.dat", frame_);
    }
    // The suffix list set inside a test is cleared afterwards so it cannot carry over into later
    // tests.
    void TearDown() override { ClearCachedSuffixes(); }

    testsupport::ProcessResult Tool(std::vector<std::string> args) {
        args.insert(args.begin(), {LAUNCHER_TOOL_PATH, "dict"});
        return RunProcess(args, other_.Path());
    }

    std::map<std::string, std::string> files_;
    std::string frame_;
    testsupport::TempFolder content_;
    testsupport::TempFolder out_;
    testsupport::TempFolder other_;
};

TEST_F(DictCommandTest, WritesDictionaryZipAndHashKeyTheLauncherAccepts) {
    const auto result =
        Tool({content_.Path(), "-o", out_.Path(), "--frame", other_ / "GameFrame.dat"});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::string dictionary = ReadWholeFile(out_ / "hashdict.txt");
    const auto map = ParseDictionary(dictionary);
    // Files whose suffix is on the default list get their CRC, and the others get their size. So
    // skin.png gets 700 and data.v2/readme gets 9, because its suffix is taken after the last dot.
    // The empty file gets 0 either way.
    const std::map<std::string, std::int32_t> expected = {
        {"a.swf", Crc(files_["a.swf"])},
        {"ui/skin.png", 700},
        {"ui/deep/map.dat", Crc(files_["ui/deep/map.dat"])},
        {"empty.txt", 0},
        {"data.v2/readme", 9},  // extension "v2/readme" is not listed
    };
    const std::map<std::string, std::int32_t> written(map.begin(), map.end());
    EXPECT_EQ(written, expected);

    // The loading step: extract the dictionary from the ZIP, store both files in the
    // cache, and find both current against the hash key.
    const std::string zipBytes = ReadWholeFile(out_ / "hashdict.zip");
    unzFile zip = launcher::OpenZipFromMemory(zipBytes.data(), zipBytes.size());
    ASSERT_NE(zip, nullptr);
    std::vector<std::uint8_t> entry;
    EXPECT_TRUE(launcher::ReadZipEntry(zip, "hashdict.txt", entry));
    unzClose(zip);
    // The dictionary taken from the ZIP must equal the plain dictionary file byte for byte.
    EXPECT_EQ(std::string(entry.begin(), entry.end()), dictionary);

    // Both files are stored under names whose suffixes are on this list before their check values
    // are compared with the hash key's numbers.
    SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
    testsupport::TempFolder cache;
    ASSERT_TRUE(SaveFile(cache / "hashdict.txt", entry.data(), entry.size()));
    ASSERT_TRUE(SaveFile(cache / "GameFrame.dat", frame_.data(), frame_.size()));
    const auto [frameValue, dictionaryValue] = ParseHashKey(ReadWholeFile(out_ / "hashkey.txt"));
    EXPECT_TRUE(ComputeCheckValue(cache / "hashdict.txt", nullptr, 0, false) == dictionaryValue);
    EXPECT_TRUE(ComputeCheckValue(cache / "GameFrame.dat", nullptr, 0, false) == frameValue);

    // The session: a cached copy with its head scrambled matches its dictionary value.
    std::string cached = files_["a.swf"];
    // Scrambling the first 256 bytes imitates a cached copy. With its last argument true,
    // ComputeCheckValue must still give the CRC the dictionary holds for the plain file.
    ScrambleWords(cached.data(), 256);
    WriteWholeFile(cache.Path() / "a.swf", cached);
    EXPECT_TRUE(ComputeCheckValue(cache / "a.swf", nullptr, 0, true) ==
                static_cast<std::uint32_t>(map.at("a.swf")));
}

TEST_F(DictCommandTest, SuffixListAndNamesAreOptions) {
    const auto result = Tool({content_.Path(), "-o", out_.Path(), "--suffix", "png", "--frame",
                              other_ / "GameFrame.dat", "--frame-name", "movie.bin", "--dict-name",
                              "dict.bin", "--zip-name", "dict.zip", "--key-name", "key.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto map = ParseDictionary(ReadWholeFile(out_ / "dict.bin"));
    // With only png listed the roles swap: a.swf now counts by size and skin.png by CRC.
    EXPECT_EQ(map.at("a.swf"), 3000);
    EXPECT_EQ(map.at("ui/skin.png"), Crc(files_["ui/skin.png"]));
    const auto [frameValue, dictionaryValue] = ParseHashKey(ReadWholeFile(out_ / "key.txt"));
    EXPECT_EQ(frameValue, frame_.size());  // "bin" is not listed: the size counts
    // The dictionary's own name also ends in an unlisted suffix, so its key value is its file
    // size.
    EXPECT_EQ(dictionaryValue, fs::file_size(out_ / "dict.bin"));
    EXPECT_TRUE(fs::exists(out_ / "dict.zip"));
    // The default dictionary name is not written once --dict-name renames it.
    EXPECT_FALSE(fs::exists(out_ / "hashdict.txt"));
}

TEST_F(DictCommandTest, OutputInsideTheContentIsLeftOutOfTheDictionary) {
    const std::string out = content_ / "published";
    // The second run finds the first run's output inside the content, yet the dictionary must
    // still list only the five original files.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Tool({content_.Path(), "-o", out, "--frame", other_ / "GameFrame.dat"}).exitCode,
                  0);
    }
    const auto map = ParseDictionary(ReadWholeFile(fs::path(out) / "hashdict.txt"));
    EXPECT_EQ(map.size(), files_.size());
    EXPECT_EQ(map.count("published/hashdict.txt"), 0u);
}

TEST_F(DictCommandTest, WithoutFrameNoHashKeyIsWritten) {
    const auto result = Tool({content_.Path(), "-o", out_.Path()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(fs::exists(out_ / "hashdict.txt"));
    EXPECT_TRUE(fs::exists(out_ / "hashdict.zip"));
    EXPECT_FALSE(fs::exists(out_ / "hashkey.txt"));
}

TEST_F(DictCommandTest, BadInputFailsWithoutOutput) {
    testsupport::TempFolder longNames;
    WriteWholeFile(longNames.Path() / (std::string(128, 'n') + ".swf"), "x");
    testsupport::TempFolder backslash;
    WriteWholeFile(backslash.Path() / "a\\b.swf", "x");
    const std::string out = out_ / "result";
    // The bad input includes missing or extra arguments, content that is missing or a file, a
    // missing frame, and --frame-name without --frame. It also includes a dictionary name leaving
    // the output folder, a ZIP name equal to the dictionary's, an empty suffix list, an unknown
    // option, a 132-character name, a name holding a backslash, and an output below a regular
    // file.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {content_.Path()},
        {content_.Path(), content_.Path(), "-o", out},
        {other_ / "missing", "-o", out},
        {other_ / "GameFrame.dat", "-o", out},
        {content_.Path(), "-o", out, "--frame", other_ / "missing.dat"},
        {content_.Path(), "-o", out, "--frame-name", "x.dat"},
        {content_.Path(), "-o", out, "--dict-name", "../escape.txt"},
        {content_.Path(), "-o", out, "--zip-name", "hashdict.txt"},
        {content_.Path(), "-o", out, "--suffix", ""},
        {content_.Path(), "-o", out, "--bogus"},
        {content_.Path(), "-o"},
        {longNames.Path(), "-o", out},
        {backslash.Path(), "-o", out},
        {content_.Path(), "-o", other_ / "GameFrame.dat/sub"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& arg : args) joined += arg + " ";
        SCOPED_TRACE(joined);
        const auto result = Tool(args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.output.find("launcher-tool dict: "), std::string::npos) << result.output;
        // A failure must leave the output folder absent or empty.
        EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
    }
}

}  // namespace
