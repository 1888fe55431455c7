/*
 * Tests how cache check values are worked out and how whole files are saved and loaded. A shared
 * suffix list set by SetCachedSuffixes decides whether a path is listed. ComputeCheckValue gives
 * the CRC-32 of the data for listed paths, the size for unlisted paths with an extension and 0 for
 * paths without one. When no data is passed it reads the file, optionally undoing the scramble
 * first. The fixture sets the list before each test and clears it after, so no test sees another's
 * list.
 */
#include "cacheformat/CheckValue.h"
#include "cacheformat/WholeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "cacheformat/ResourceTransforms.h"
#include "support/Process.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RandomBytes;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// zlib's CRC-32 of the bytes, the reference the check values are compared against.
std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A cache file as the disk writer stores it: the first min(size, 256) bytes scrambled.
std::string AsCached(std::string plain) {
    // For 3 bytes no whole word is changed; for 1000 bytes only the first 256 are touched and the
    // other 744 are stored as they are.
    ScrambleWords(plain.data(), static_cast<int>(std::min<std::size_t>(plain.size(), 256)));
    return plain;
}

class CheckValueTest : public ::testing::Test {
protected:
    void SetUp() override { SetCachedSuffixes(u"cbp,swf,zip,txt,dat"); }
    void TearDown() override { ClearCachedSuffixes(); }
    testsupport::TempFolder folder_;
};

// A path is listed when its extension is a substring of the suffix text. So "wf" matches inside
// "swf", and the empty extension of "e." matches too. Matching is case-sensitive. The extension
// comes only from the file name after its last dot, so "dir.d/noext" and "h.swf.png" are not
// listed.
TEST_F(CheckValueTest, ListedBySubstringOfTheSuffixText) {
    struct Case {
        const char* path;
        bool listed;
    };
    const Case cases[] = {
        {"a.swf", true},        {"dir/b.dat", true},  {"c.png", false}, {"noext", false},
        {"d.wf", true},         {"e.", true},         {"f.SWF", false}, {"g.tar.zip", true},
        {"dir.d/noext", false}, {"h.swf.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCachedSuffix(c.path), c.listed) << c.path;
}

TEST_F(CheckValueTest, NonAsciiSuffixesMatch) {
    // The list is UTF-16 and the paths are UTF-8, one of them outside the basic plane and so a
    // surrogate pair in the list; matching must still work across the two encodings.
    SetCachedSuffixes(u"dat,\u00fcb,\U0001F600");
    EXPECT_TRUE(
        IsCachedSuffix("a.\xc3\xbc"
                       "b"));
    EXPECT_TRUE(IsCachedSuffix("a.\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsCachedSuffix("a.swf"));
}

TEST_F(CheckValueTest, NothingIsListedWithoutASuffixList) {
    ClearCachedSuffixes();
    EXPECT_FALSE(IsCachedSuffix("a.swf"));
    // With no list nothing is listed, so the check value falls back to the data size, 9.
    EXPECT_EQ(ComputeCheckValue("a.swf", "123456789", 9, false), 9u);
}

TEST_F(CheckValueTest, FromDataInMemory) {
    // 0xCBF43926 is the standard CRC-32 check value of "123456789". A listed suffix gives that
    // CRC, an unlisted extension gives the size 9, and a path without an extension, even an empty
    // one, gives 0.
    EXPECT_EQ(ComputeCheckValue("a.swf", "123456789", 9, false), 0xCBF43926u);
    EXPECT_EQ(ComputeCheckValue("a.png", "123456789", 9, false), 9u);
    EXPECT_EQ(ComputeCheckValue("noext", "123456789", 9, false), 0u);
    EXPECT_EQ(ComputeCheckValue("", "123456789", 9, false), 0u);
}

TEST_F(CheckValueTest, FromFilesWithAndWithoutDescramble) {
    // Sizes around the word and 256-byte scramble limits: empty, a part word of 3, just below, at
    // and above 256, and well past it.
    for (std::size_t size : {0, 3, 255, 256, 1000, 1024, 2500}) {
        SCOPED_TRACE(size);
        const std::string plain = RandomBytes(size, static_cast<unsigned>(size));
        const std::string path = folder_ / "r.swf";
        WriteWholeFile(path, AsCached(plain));
        // With descramble the stored bytes are unscrambled before hashing, so the CRC equals that
        // of the plain data; without it the stored bytes are hashed as they are. An unlisted file
        // still gives its size when read from disk.
        EXPECT_EQ(ComputeCheckValue(path, nullptr, 0, true), Crc(plain));
        EXPECT_EQ(ComputeCheckValue(path, nullptr, 0, false), Crc(AsCached(plain)));
        const std::string unlisted = folder_ / "r.png";
        WriteWholeFile(unlisted, AsCached(plain));
        EXPECT_EQ(ComputeCheckValue(unlisted, nullptr, 0, true), static_cast<std::uint32_t>(size));
    }
}

// A missing file of either kind and a directory give no value. The empty optional compares unequal
// to every dictionary value, 0 included, so an unreadable file never counts as a match.
TEST_F(CheckValueTest, UnreadableFileMatchesNoValue) {
    fs::create_directories(folder_.Path() / "dir.swf");
    for (const std::string& path :
         {folder_ / "missing.swf", folder_ / "missing.png", folder_ / "dir.swf"}) {
        SCOPED_TRACE(path);
        const auto value = ComputeCheckValue(path, nullptr, 0, true);
        EXPECT_FALSE(value.has_value());
        for (std::uint32_t dictionaryValue : {0u, 1u, 0xFFFFFFFFu})
            EXPECT_FALSE(value == dictionaryValue);
    }
}

// Writing a shorter file over a longer one must leave only the new bytes. A null buffer with size
// 0 creates an empty file. The final listing proves no temporary file remains next to the targets.
TEST(SaveFile, CreatesAndReplacesWholeFilesWithoutLeftovers) {
    testsupport::TempFolder folder;
    const std::string path = folder / "hashdict.txt";
    const std::string first = RandomBytes(5000, 1);
    ASSERT_TRUE(SaveFile(path, first.data(), first.size()));
    EXPECT_EQ(ReadWholeFile(path), first);
    ASSERT_TRUE(SaveFile(path, "short", 5));
    EXPECT_EQ(ReadWholeFile(path), "short");
    ASSERT_TRUE(SaveFile(folder / "empty.dat", nullptr, 0));
    EXPECT_EQ(fs::file_size(folder / "empty.dat"), 0u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty.dat", "hashdict.txt"}));
}

// Missing parent folders, a path that is a directory, an empty path and a null buffer with a
// nonzero size all fail. None of them creates a file or replaces the existing directory.
TEST(SaveFile, FailsForImpossiblePathsAndLeavesNothing) {
    testsupport::TempFolder folder;
    fs::create_directories(folder.Path() / "taken");
    EXPECT_FALSE(SaveFile(folder / "missing/folder/file.dat", "x", 1));
    EXPECT_FALSE(SaveFile(folder / "taken", "x", 1));
    EXPECT_FALSE(SaveFile("", "x", 1));
    EXPECT_FALSE(SaveFile(folder / "null.dat", nullptr, 1));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"taken"}));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "taken"));
}

TEST(SaveFile, WithModeSetsExactPermissions) {
    testsupport::TempFolder folder;
    // umask 077 would clear all group and other bits, so getting 0755 and 0644 exactly shows the
    // mode is applied regardless of the umask.
    const mode_t oldMask = ::umask(077);  // the mode must not depend on the umask
    for (const unsigned mode : {0600u, 0755u, 0644u}) {
        SCOPED_TRACE(mode);
        const std::string path = folder / "file";
        ASSERT_TRUE(SaveFileWithMode(path, "abc", 3, mode));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(mode));
        EXPECT_EQ(ReadWholeFile(path), "abc");
    }
    ::umask(oldMask);
}

// An empty file yields an empty string, while a missing path or a directory yields nothing at all,
// so an empty result and a failed read stay distinct.
TEST(LoadFile, ReadsRegularFilesOnly) {
    testsupport::TempFolder folder;
    const std::string bytes = RandomBytes(200000, 4);
    WriteWholeFile(folder.Path() / "data.bin", bytes);
    WriteWholeFile(folder.Path() / "empty", "");
    EXPECT_EQ(LoadFile(folder / "data.bin"), bytes);
    EXPECT_EQ(LoadFile(folder / "empty"), "");
    EXPECT_FALSE(LoadFile(folder / "missing"));
    EXPECT_FALSE(LoadFile(folder.Path().string()));
}

}  // namespace
