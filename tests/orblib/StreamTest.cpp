/*
 * Tests CFileStream, opened from a UTF-16 path with a numeric mode mask, against real files in a
 * per-test temporary folder. The cases record which masks allow reading or writing, that masks
 * with 0x1000 create or truncate, that a failed open makes every later call fail, that sizes and
 * positions go beyond 32 bits, and how CopyFrom chooses its range and restores the source
 * position. Seek origins 0, 1 and 2 count from the start, the current position and the end, as the
 * expected results show.
 */
#include "orblib/stream/CFileStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using orblib::stream::CBaseStream;
using orblib::stream::CFileStream;

namespace {

class StreamTest : public ::testing::Test {
protected:
    // Copies each byte into one UTF-16 unit, which keeps ASCII names such as the ones used here
    // intact.
    std::u16string PathOf(const std::string& name) const {
        const std::string s = (dir / name).string();
        return std::u16string(s.begin(), s.end());
    }
    void WriteFile(const std::string& name, const std::string& content) const {
        testsupport::WriteWholeFile(dir / name, content);
    }
    std::string ReadFile(const std::string& name) const {
        return testsupport::ReadWholeFile(dir / name);
    }

    // folder is declared before dir, so it exists when dir is initialised from it.
    const testsupport::TempFolder folder{"orblib-stream"};
    const std::filesystem::path dir = folder.Path();
};

}  // namespace

TEST_F(StreamTest, MissingFileWithoutCreateFailsEveryCall) {
    // 0x0103 opens an existing file for reading and writing, yet without the 0x1000 bit a missing
    // file is not created and OpenError keeps ENOENT.
    CFileStream stream(PathOf("missing").c_str(), 0x0103);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.OpenError(), ENOENT);
    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4), -1);
    EXPECT_EQ(stream.Write("ab", 2), -1);
    EXPECT_EQ(stream.Seek(0, 0), -1);
    EXPECT_EQ(stream.GetSize(), -1);
    EXPECT_FALSE(stream.SetSize(10));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(StreamTest, OpenModes) {
    struct Case {
        uint32_t mode;
        bool canRead;
        bool canWrite;
    };
    // 0x0400 opens the file but allows neither reading nor writing.
    const Case cases[] = {
        {0x0001, true, false}, {0x0002, false, true}, {0x0003, true, true},   {0x0100, true, false},
        {0x0200, false, true}, {0x0103, true, true},  {0x0400, false, false},
    };
    for (const Case& c : cases) {
        // Rewritten for each case because write-enabled modes change the content.
        WriteFile("existing", "abcdef");
        CFileStream stream(PathOf("existing").c_str(), c.mode);
        ASSERT_TRUE(stream.IsOpen()) << std::hex << c.mode;
        char buffer[8] = {};
        EXPECT_EQ(stream.Read(buffer, 3) == 3, c.canRead) << std::hex << c.mode;
        EXPECT_EQ(stream.Write("XY", 2) == 2, c.canWrite) << std::hex << c.mode;
    }
}

TEST_F(StreamTest, CreateTruncatesAndGivesReadWriteAccess) {
    WriteFile("existing", "old content");
    // All three masks with 0x1000 truncate to size 0 and allow both writing and reading back, even
    // 0x1000 alone.
    for (uint32_t mode : {0x1002u, 0x1000u | 0x0001u, 0x1000u}) {
        CFileStream stream(PathOf("existing").c_str(), mode);
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.GetSize(), 0);
        EXPECT_EQ(stream.Write("hello", 5), 5);
        EXPECT_EQ(stream.Seek(0, 0), 0);
        char buffer[8] = {};
        EXPECT_EQ(stream.Read(buffer, 8), 5);
        EXPECT_EQ(std::string(buffer), "hello");
    }
    CFileStream created(PathOf("new").c_str(), 0x1002);
    EXPECT_TRUE(created.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(dir / "new"));
    // Origin 7 is none of 0, 1 or 2, so Seek returns -1.
    EXPECT_EQ(created.Seek(0, 7), -1) << "unknown origin";
}

TEST_F(StreamTest, SizeAndSeekUseSixtyFourBitPositions) {
    CFileStream stream(PathOf("big").c_str(), 0x1002);
    // 5 GiB is past the 32-bit range, so any 32-bit truncation of size or position would show.
    const int64_t fiveGiB = int64_t{5} << 30;
    ASSERT_TRUE(stream.SetSize(fiveGiB));  // sparse
    EXPECT_EQ(stream.GetSize(), fiveGiB);
    EXPECT_EQ(stream.Seek(0, 1), fiveGiB) << "SetSize leaves the position at the new size";
    EXPECT_EQ(stream.Seek(-10, 2), fiveGiB - 10);
    EXPECT_EQ(stream.Write("0123456789", 10), 10);
    // Writing the last ten bytes ends exactly at the old size, so the size stays 5 GiB.
    EXPECT_EQ(stream.GetSize(), fiveGiB);
    EXPECT_EQ(stream.Seek(-3, 1), fiveGiB - 3);
    EXPECT_EQ(stream.GetSize(), fiveGiB) << "GetSize restores the position";
    EXPECT_EQ(stream.Seek(0, 1), fiveGiB - 3);
    ASSERT_TRUE(stream.SetSize(4));
    EXPECT_EQ(stream.GetSize(), 4);
}

TEST_F(StreamTest, CopyFromWholeSourceKeepsItsPosition) {
    std::string content;
    for (int i = 0; i < 20000; ++i)  // several 8192-byte steps
        content += static_cast<char>('a' + i % 26);
    WriteFile("source", content);
    CFileStream source(PathOf("source").c_str(), 0x0001);
    ASSERT_EQ(source.Seek(123, 0), 123);
    {
        CFileStream target(PathOf("target").c_str(), 0x1002);
        // A count of 0 copies the whole source from its start, 20000 bytes, regardless of its
        // position at 123, and afterwards puts that position back.
        EXPECT_EQ(target.CopyFrom(source, 0), 20000);
    }
    EXPECT_EQ(source.Seek(0, 1), 123);
    EXPECT_EQ(ReadFile("target"), content);
}

TEST_F(StreamTest, CopyFromCountStartsAtTheCurrentPositionAndStopsAtTheEnd) {
    WriteFile("source", "0123456789");
    CFileStream source(PathOf("source").c_str(), 0x0001);
    source.Seek(4, 0);
    {
        CFileStream target(PathOf("target").c_str(), 0x1002);
        EXPECT_EQ(target.CopyFrom(source, 3), 3);
        // Both calls start at position 4: the first copies "456", the second runs from 4 to the
        // end of the ten bytes and copies 6, giving "456456789".
        EXPECT_EQ(target.CopyFrom(source, 100), 6) << "stops at the first empty read";
    }
    EXPECT_EQ(ReadFile("target"), "456456789");
    EXPECT_EQ(source.Seek(0, 1), 4);
}

TEST_F(StreamTest, CopyFromEmptyOrBrokenSource) {
    WriteFile("empty", "");
    CFileStream empty(PathOf("empty").c_str(), 0x0001);
    CFileStream missing(PathOf("missing").c_str(), 0x0001);
    CFileStream target(PathOf("target").c_str(), 0x1002);
    EXPECT_EQ(target.CopyFrom(empty, 0), 0);
    // With a source that failed to open, a count of 0 returns -1, while a count of 5 returns 0;
    // neither writes anything to the target.
    EXPECT_EQ(target.CopyFrom(missing, 0), -1);
    EXPECT_EQ(target.CopyFrom(missing, 5), 0);
    EXPECT_EQ(target.GetSize(), 0);
}
