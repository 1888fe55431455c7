/*
 * Tests FlashMemoryStream, a read-only stream that hands over a movie held in memory behind an
 * 8-byte header: the 4 bytes "fUfU", then the movie size as a little-endian 32-bit number, then
 * the movie bytes. Read is the only working method. Successive reads share one position, so a
 * header may be read in any split and still yields the same byte sequence. Read returns S_OK while
 * it delivers bytes and S_FALSE with a count of 0 once everything has been read. Every other
 * method returns E_NOTIMPL and leaves the stream untouched.
 */
#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "game/FlashMemoryStream.h"

namespace {

using launcher::com::E_NOTIMPL;
using launcher::com::S_FALSE;
using launcher::com::S_OK;

// Assembles 4 bytes into a 32-bit number with the lowest byte first, matching the little-endian
// length in the header; for example, bytes 10, 0, 0, 0 give 10.
std::uint32_t Word(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// A 10-byte movie makes the stream 18 bytes long: 4 magic bytes, 4 length bytes and 10 movie
// bytes. After the two header reads the position is 8.
TEST(FlashMemoryStream, DeliversMagicLengthThenMovie) {
    const unsigned char movie[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    FlashMemoryStream stream(movie, sizeof movie);
    unsigned char buffer[1000] = {};
    launcher::com::ULONG read = 99;

    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::memcmp(buffer, "fUfU", 4), 0);

    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(Word(buffer), 10u);
    EXPECT_EQ(stream.Length(), 18u);
    EXPECT_EQ(stream.Position(), 8u);

    // Asking for 1000 bytes returns only the 10 that are left.
    ASSERT_EQ(stream.Read(buffer, 1000, &read), S_OK);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(std::memcmp(buffer, movie, 10), 0);

    // read is set to 99 first, so the test proves the end-of-stream read really writes 0 instead
    // of leaving the old value.
    read = 99;
    EXPECT_EQ(stream.Read(buffer, 1000, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
}

// With no movie at all, the header still arrives and carries size 0, and the very next read
// already reports the end.
TEST(FlashMemoryStream, EmptyMovieEndsAfterHeader) {
    FlashMemoryStream stream(nullptr, 0);
    unsigned char buffer[16] = {};
    launcher::com::ULONG read = 0;
    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(std::memcmp(buffer, "fUfU", 4), 0);
    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(Word(buffer), 0u);
    read = 99;
    EXPECT_EQ(stream.Read(buffer, 16, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
}

// Once the header has been read, a 4-byte read returns plain movie bytes. The request is not taken
// as another header read.
TEST(FlashMemoryStream, FourByteReadAfterHeaderReturnsMovieBytes) {
    const unsigned char movie[6] = {'F', 'W', 'S', 9, 0xAA, 0xBB};
    FlashMemoryStream stream(movie, sizeof movie);
    unsigned char buffer[4] = {};
    stream.Read(buffer, 4, nullptr);
    stream.Read(buffer, 4, nullptr);
    launcher::com::ULONG read = 0;
    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::memcmp(buffer, movie, 4), 0);
    // The count is optional; a short tail is cut to what is left.
    ASSERT_EQ(stream.Read(buffer, 4, nullptr), S_OK);
    EXPECT_EQ(std::memcmp(buffer, movie + 4, 2), 0);
    // 14 is the 8 header bytes plus all 6 movie bytes.
    EXPECT_EQ(stream.Position(), 14u);
}

// A 6-byte read ends in the middle of the length field. The next read returns the 2 remaining
// length bytes and the 3 movie bytes, 5 in all, so 6 + 5 = 11 = 4 + 4 + 3.
TEST(FlashMemoryStream, OddHeaderReadsServeTheSameBytes) {
    const unsigned char movie[3] = {7, 8, 9};
    FlashMemoryStream stream(movie, sizeof movie);
    unsigned char buffer[32] = {};
    launcher::com::ULONG read = 0;
    ASSERT_EQ(stream.Read(buffer, 6, &read), S_OK);
    ASSERT_EQ(read, 6u);
    ASSERT_EQ(stream.Read(buffer + 6, 32, &read), S_OK);
    ASSERT_EQ(read, 5u);
    const unsigned char expected[11] = {0x66, 0x55, 0x66, 0x55, 3, 0, 0, 0, 7, 8, 9};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    EXPECT_EQ(stream.Read(buffer, 1, &read), S_FALSE);
}

// QueryInterface must leave the output pointer as it was, and Clone must leave its output null.
// After all these calls the full header and the 2 movie bytes must still come out.
TEST(FlashMemoryStream, EveryOtherMethodIsNotImplementedAndChangesNothing) {
    const unsigned char movie[2] = {1, 2};
    FlashMemoryStream stream(movie, sizeof movie);
    void* object = &stream;
    launcher::com::IStream* clone = nullptr;
    std::uint64_t position = 0;
    EXPECT_EQ(stream.QueryInterface(launcher::com::Guid{}, &object), E_NOTIMPL);
    EXPECT_EQ(object, &stream);
    EXPECT_EQ(stream.AddRef(), E_NOTIMPL);
    EXPECT_EQ(stream.Release(), E_NOTIMPL);
    EXPECT_EQ(stream.Write(movie, 1, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream.Seek(0, 0, &position), E_NOTIMPL);
    EXPECT_EQ(stream.SetSize(0), E_NOTIMPL);
    EXPECT_EQ(stream.CopyTo(nullptr, 1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream.Commit(0), E_NOTIMPL);
    EXPECT_EQ(stream.Revert(), E_NOTIMPL);
    EXPECT_EQ(stream.LockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream.UnlockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream.Stat(nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(stream.Clone(&clone), E_NOTIMPL);
    EXPECT_EQ(clone, nullptr);

    // Still intact: the whole sequence is delivered afterwards.
    unsigned char buffer[8] = {};
    launcher::com::ULONG read = 0;
    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(std::memcmp(buffer, "fUfU", 4), 0);
    ASSERT_EQ(stream.Read(buffer, 4, &read), S_OK);
    ASSERT_EQ(stream.Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 2u);
}

}  // namespace
