/*
 * Checks the byte buffer a packet is written into: capacity rounded up in 256-byte steps, integer
 * writes that append in little-endian order at a position pointer, and growth that keeps the bytes
 * already written. It also covers writes behind the end that leave the end alone, and the
 * length-prefixed string form. Each test gives the storage back with ReleaseStorage itself.
 */
#include "fileserver/CDataPacket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies exactly Size bytes, so zero bytes in the data are kept.
std::string Bytes(const CDataPacket& packet) { return std::string(packet.Data(), packet.Size()); }

}  // namespace

// The capacity is always above the request: 256 asks for 512, and 0 still gets 256. Fresh storage
// holds no data.
TEST(DataPacket, CapacityIsTheNextMultipleOf256AboveTheRequest) {
    const struct {
        size_t request;
        size_t capacity;
    } cases[] = {{0, 256}, {1, 256}, {255, 256}, {256, 512}, {257, 512}, {1000, 1024}};
    for (const auto& c : cases) {
        CDataPacket packet;
        packet.SetCapacity(c.request);
        EXPECT_EQ(packet.Capacity(), c.capacity) << c.request;
        EXPECT_EQ(packet.Size(), 0u);
        EXPECT_EQ(packet.position, packet.storageBegin);
        packet.ReleaseStorage();
    }
}

TEST(DataPacket, WritersAppendLittleEndianAndGrowInSteps) {
    CDataPacket packet;
    packet.WriteU32(0x04030201);
    EXPECT_EQ(packet.Capacity(), 256u) << "first write on a record without storage";
    packet.WriteByte(0xAB);
    packet.WriteBytes("xyz", 3);
    EXPECT_EQ(Bytes(packet), std::string("\x01\x02\x03\x04\xAB"
                                         "xyz",
                                         8));

    const std::string big(300, 'q');
    // Eight bytes are held and 300 more do not fit in 256, so the buffer grows.
    packet.WriteBytes(big.data(), big.size());
    EXPECT_EQ(packet.Capacity(), 768u) << "256 + 300 rounded up past the request";
    EXPECT_EQ(packet.Size(), 308u);
    EXPECT_EQ(Bytes(packet).substr(0, 8), std::string("\x01\x02\x03\x04\xAB"
                                                      "xyz",
                                                      8))
        << "data kept on growth";
    // After appends the position sits at the end of the data; releasing clears both pointers.
    EXPECT_EQ(packet.position, packet.dataEnd);
    packet.ReleaseStorage();
    EXPECT_EQ(packet.storageBegin, nullptr);
    EXPECT_EQ(packet.dataEnd, nullptr);
}

TEST(DataPacket, OverwritingBehindTheEndKeepsTheEndOfData) {
    CDataPacket packet;
    packet.WriteU32(0);
    packet.WriteBytes("tail", 4);
    packet.position = packet.storageBegin;  // go back to fill in a length
    packet.WriteU32(8);
    // Size runs to the end of data, which the write at the start did not move.
    EXPECT_EQ(packet.Size(), 8u);
    EXPECT_EQ(Bytes(packet), std::string("\x08\0\0\0tail", 8));
    packet.ReleaseStorage();
}

// A string is a two-byte little-endian length, its bytes and a zero. Length -1 takes the whole
// text, a given length cuts it, null writes as empty, and the length counts bytes, not characters.
TEST(DataPacket, WriteStringForms) {
    const std::string longText(70000, 'L');
    const struct {
        const char* text;
        int length;
        std::string expected;
    } cases[] = {
        {"abc", -1,
         std::string("\x03\x00"
                     "abc\x00",
                     6)},
        {"abcdef", 2,
         std::string("\x02\x00"
                     "ab\x00",
                     5)},
        {"", -1, std::string("\x00\x00\x00", 3)},
        {nullptr, -1, std::string("\x00\x00\x00", 3)},
        {"中", -1,
         std::string("\x03\x00"
                     "中\x00",
                     6)},
    };
    for (const auto& c : cases) {
        CDataPacket packet;
        packet.WriteString(c.text, c.length);
        EXPECT_EQ(Bytes(packet), c.expected);
        packet.ReleaseStorage();
    }

    CDataPacket cut;
    cut.WriteString(longText.c_str(), -1);
    // The length field keeps only the low 16 bits: 70000 & 0xFFFF = 4464, and only that many bytes
    // are written.
    const size_t kept = 70000 & 0xFFFF;
    ASSERT_EQ(cut.Size(), 2 + kept + 1);
    EXPECT_EQ(static_cast<unsigned char>(cut.Data()[0]) | static_cast<unsigned char>(cut.Data()[1])
                                                              << 8,
              static_cast<int>(kept));
    EXPECT_EQ(cut.Data()[2 + kept], 0);
    cut.ReleaseStorage();
}
