#pragma once
// A cursor over one packet body. Reads past the end never fail: numbers read
// as zero (or as the bytes that are left) and texts read as empty.
#include <cstddef>
#include <cstdint>

class PacketReader {
public:
    // The body without its command byte.
    PacketReader(const std::uint8_t* begin, const std::uint8_t* end);

    std::uint32_t ReadU32();
    // Copies at most size - 1 bytes into buffer and terminates it; returns the
    // length the packet declared. copied (optional) receives the bytes copied,
    // which may include zero bytes.
    int ReadString(char* buffer, int size, int* copied = nullptr);

    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - cursor_); }

private:
    const std::uint8_t* end_;
    const std::uint8_t* cursor_;
};
