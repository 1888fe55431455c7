/*
 * Checks PacketReader on little-endian bodies: words read whole, in part or past the end, and
 * length-prefixed strings copied into a fixed buffer. Each case builds a byte vector, reads
 * between its start and end pointers, and compares the returned values, the copied text and
 * Remaining() afterwards.
 */
#include "fileserver/PacketReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Narrows each int to a byte, so character literals and hex values can be mixed in one list.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(PacketReader, ReadU32TakesWholePartialAndMissingWords) {
    const auto body = Bytes({0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB});
    PacketReader reader(body.data(), body.data() + body.size());
    // Bytes run lowest first: 78 56 34 12 reads as 0x12345678.
    EXPECT_EQ(reader.ReadU32(), 0x12345678u);
    EXPECT_EQ(reader.ReadU32(), 0xBBAAu);  // two bytes left: low bytes of the value
    EXPECT_EQ(reader.Remaining(), 0u);
    // Past the end a read yields 0 and does not fail.
    EXPECT_EQ(reader.ReadU32(), 0u);
}

// One string read: the body starts with a two-byte length, bufferSize includes room for the NUL,
// declared is the length the read returns, and remainingAfter counts the bytes left once the text
// and its terminator are passed.
struct StringCase {
    const char* label;
    std::vector<std::uint8_t> body;
    int bufferSize;
    int declared;
    std::string text;
    std::size_t remainingAfter;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.label; }

class PacketReaderString : public testing::TestWithParam<StringCase> {};

TEST_P(PacketReaderString, ReadsDeclaredTextAndSkipsTerminator) {
    const auto& c = GetParam();
    PacketReader reader(c.body.data(), c.body.data() + c.body.size());
    // Prefilled with 'x', with copied set to -1, so the checks below prove that the NUL and the
    // count were really written.
    std::vector<char> buffer(static_cast<std::size_t>(c.bufferSize), 'x');
    int copied = -1;
    EXPECT_EQ(reader.ReadString(buffer.data(), c.bufferSize, &copied), c.declared);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(copied)), c.text);
    EXPECT_EQ(buffer[static_cast<std::size_t>(copied)], '\0');
    EXPECT_EQ(reader.Remaining(), c.remainingAfter);
}

// In cutToBufferMinusOne the length is 5 but the buffer holds 4: three letters and a NUL are
// copied, 'd', 'e' and the 0 are still skipped, so 1 and 2 remain. oneByteLeft is one byte short
// of a length, so it returns 0 and still consumes that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketReaderString,
    testing::Values(StringCase{"plain", Bytes({3, 0, 'a', 'b', 'c', 0, 9}), 16, 3, "abc", 1},
                    StringCase{"noTerminatorAtEnd", Bytes({3, 0, 'a', 'b', 'c'}), 16, 3, "abc", 0},
                    StringCase{"declaredBeyondEnd", Bytes({9, 0, 'a', 'b'}), 16, 9, "ab", 0},
                    StringCase{"oneByteLeft", Bytes({7}), 16, 0, "", 0},
                    StringCase{"nothingLeft", Bytes({}), 16, 0, "", 0},
                    StringCase{"cutToBufferMinusOne",
                               Bytes({5, 0, 'a', 'b', 'c', 'd', 'e', 0, 1, 2}), 4, 5, "abc", 2},
                    StringCase{"exactBufferSize", Bytes({4, 0, 'a', 'b', 'c', 'd', 0}), 4, 4, "abc",
                               0},
                    StringCase{"empty", Bytes({0, 0, 0, 'n'}), 8, 0, "", 1}),
    [](const testing::TestParamInfo<StringCase>& test) { return std::string(test.param.label); });

TEST(PacketReader, LongTextIsCutButFollowingFieldStillReads) {
    std::vector<std::uint8_t> body = {200, 0};
    body.insert(body.end(), 200, 'e');
    body.push_back(0);
    body.insert(body.end(), {4, 0, 'n', '.', 'p', 'g', 0});
    PacketReader reader(body.data(), body.data() + body.size());
    char echo[128];
    char name[128];
    // Length 200 with a 128-byte buffer: 127 letters and a NUL are kept, and the reader still
    // moves past all 200 and the terminator, so the name after it reads whole.
    EXPECT_EQ(reader.ReadString(echo, sizeof echo), 200);
    EXPECT_EQ(std::string(echo), std::string(127, 'e'));
    EXPECT_EQ(reader.ReadString(name, sizeof name), 4);
    EXPECT_STREQ(name, "n.pg");
}

}  // namespace
