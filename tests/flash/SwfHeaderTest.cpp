/*
 * Checks the SWF header parser against files built in memory. WithHeader lays the eight-byte outer
 * header around any body, and Uncompressed and ZlibCompressed build well-formed inputs from
 * FrameFields. The tests assert which facts come back for each compression kind, and that each
 * broken variant is marked invalid with an error message.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/movie/SwfHeader.h"

namespace {

using launcher::ParseSwfHeader;
using launcher::SwfCompression;
using Bytes = std::vector<std::uint8_t>;

// RECT with 15-bit fields: 0..11000 x 0..8000 twips (550 x 400 px), 24 fps, 1 frame.
Bytes FrameFields() {
    return {0x78, 0x00, 0x05, 0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00, 0x00, 0x18, 0x01, 0x00};
}

// Writes the signature, "WS", the version and the announced length as four little-endian bytes,
// then the body from offset 8. The length is a parameter so tests can announce values that
// disagree with the data; for length 21 the bytes are 21, 0, 0, 0.
Bytes WithHeader(char signature, int version, const Bytes& body, std::uint32_t length) {
    Bytes out{std::uint8_t(signature),
              'W',
              'S',
              std::uint8_t(version),
              std::uint8_t(length),
              std::uint8_t(length >> 8),
              std::uint8_t(length >> 16),
              std::uint8_t(length >> 24)};
    out.resize(8 + body.size());
    std::copy(body.begin(), body.end(), out.begin() + 8);
    return out;
}

Bytes Uncompressed() {
    const Bytes body = FrameFields();
    // The thirteen frame bytes give 8 + 13 = 21, the same length the broken cases use.
    return WithHeader('F', 10, body, std::uint32_t(8 + body.size()));
}

Bytes ZlibCompressed(const Bytes& body, std::uint32_t announced) {
    // compressBound gives the worst-case output size; compress lowers size to the bytes it wrote,
    // and the resize trims the rest.
    uLongf size = compressBound(uLong(body.size()));
    Bytes packed(size);
    compress(packed.data(), &size, body.data(), uLong(body.size()));
    packed.resize(size);
    // announced is written as given, so callers pass the length after inflation, not the packed
    // size.
    return WithHeader('C', 10, packed, announced);
}

TEST(SwfHeader, ReadsAnUncompressedHeader) {
    const Bytes swf = Uncompressed();
    const auto header = ParseSwfHeader(swf.data(), swf.size());
    ASSERT_TRUE(header.valid) << header.error;
    EXPECT_EQ(header.compression, SwfCompression::None);
    EXPECT_EQ(header.version, 10);
    // Here the announced length equals the data size, 21.
    EXPECT_EQ(header.fileLength, swf.size());
    EXPECT_DOUBLE_EQ(header.WidthPixels(), 550);
    EXPECT_DOUBLE_EQ(header.HeightPixels(), 400);
    EXPECT_DOUBLE_EQ(header.frameRate, 24);
    EXPECT_EQ(header.frameCount, 1);
}

TEST(SwfHeader, InflatesAZlibBodyForTheFrameFacts) {
    Bytes body = FrameFields();
    body.resize(400, 0x3f);  // some tags after the header
    const Bytes swf = ZlibCompressed(body, std::uint32_t(8 + body.size()));
    const auto header = ParseSwfHeader(swf.data(), swf.size());
    ASSERT_TRUE(header.valid) << header.error;
    EXPECT_EQ(header.compression, SwfCompression::Zlib);
    // The length reported is the announced 8 + 400 = 408, not the size of the packed file.
    EXPECT_EQ(header.fileLength, 8 + body.size());
    EXPECT_DOUBLE_EQ(header.WidthPixels(), 550);
    EXPECT_DOUBLE_EQ(header.frameRate, 24);
}

TEST(SwfHeader, LzmaReportsOuterFactsOnly) {
    // An announced 5000 against 28 bytes of data is still valid here, unlike the uncompressed
    // "length beyond data" case, and the frame facts stay unknown.
    const Bytes swf = WithHeader('Z', 13, Bytes(20, 0), 5000);
    const auto header = ParseSwfHeader(swf.data(), swf.size());
    ASSERT_TRUE(header.valid) << header.error;
    EXPECT_EQ(header.compression, SwfCompression::Lzma);
    EXPECT_EQ(header.fileLength, 5000u);
    EXPECT_FALSE(header.frameKnown);
}

TEST(SwfHeader, RejectsBrokenHeaders) {
    Bytes truncatedRect = Uncompressed();
    truncatedRect.resize(10);
    // Sets the low length byte to 10, the new size, so only the cut RECT can make this case fail.
    truncatedRect[4] = 10;
    Bytes corruptZlib = WithHeader('C', 10, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 100);
    // Two body bytes with a matching announced length of 10, so the failure comes from the data
    // ending before the frame rate.
    Bytes cutFrameRate = WithHeader('F', 10, Bytes{0x08, 0x00}, 10);
    const struct {
        const char* name;
        Bytes swf;
    } cases[] = {
        {"empty", {}},
        {"short", {'F', 'W', 'S', 10}},
        {"bad signature", WithHeader('X', 10, FrameFields(), 21)},
        {"not WS", {'F', 'W', 'X', 10, 21, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"version zero", WithHeader('F', 0, FrameFields(), 21)},
        {"length beyond data", WithHeader('F', 10, FrameFields(), 5000)},
        {"length below header", WithHeader('F', 10, FrameFields(), 4)},
        {"truncated rect", truncatedRect},
        {"frame rate cut", cutFrameRate},
        {"corrupt zlib", corruptZlib},
        {"zlib before version 6",
         [] {
             auto b = ZlibCompressed(FrameFields(), 21);
             // Lowers the version byte of an otherwise valid zlib file to 5.
             b[3] = 5;
             return b;
         }()},
        {"lzma before version 13", WithHeader('Z', 12, Bytes(20, 0), 100)},
        {"lzma header cut", WithHeader('Z', 13, Bytes(4, 0), 100)},
    };
    // Each case must be rejected and must say why in a non-empty error.
    for (const auto& c : cases) {
        const auto header = ParseSwfHeader(c.swf.data(), c.swf.size());
        EXPECT_FALSE(header.valid) << c.name;
        EXPECT_FALSE(header.error.empty()) << c.name;
    }
}

}  // namespace
