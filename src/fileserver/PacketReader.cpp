/*
 * Reads little-endian fields, shortening each read to what is left, so the cursor never passes
 * end.
 */
#include "fileserver/PacketReader.h"

#include <algorithm>
#include <cstring>

PacketReader::PacketReader(const std::uint8_t* begin, const std::uint8_t* end)
    : end_(end < begin ? begin : end), cursor_(begin) {}

std::uint32_t PacketReader::ReadU32() {
    // Example: with only the bytes 34 12 left, the result is 0x1234 and the reader is then empty.
    const std::size_t take = std::min<std::size_t>(4, Remaining());
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < take; ++i)
        value |= static_cast<std::uint32_t>(cursor_[i]) << (8 * i);
    cursor_ += take;
    return value;
}

int PacketReader::ReadString(char* buffer, int size, int* copied) {
    if (copied) *copied = 0;
    if (Remaining() < 2) {
        cursor_ = end_;
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    const int declared = cursor_[0] | (cursor_[1] << 8);
    cursor_ += 2;
    const std::size_t available = Remaining();
    // Example: size 8, declared 10, 20 bytes left. Eight bytes are copied and buffer[7] is then
    // overwritten by the terminator, so copied is 7. The cursor moves 10 bytes plus the zero,
    // leaving 9.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(declared), available);
    if (size > 0)
        n = std::min<std::size_t>(n, static_cast<std::size_t>(size));
    else
        n = 0;
    if (n > 0) std::memcpy(buffer, cursor_, n);
    cursor_ += std::min<std::size_t>(static_cast<std::size_t>(declared), available);
    if (cursor_ < end_) ++cursor_;  // the terminating zero
    if (size > 0) {
        const std::size_t terminator =
            n < static_cast<std::size_t>(size) ? n : static_cast<std::size_t>(size) - 1;
        buffer[terminator] = '\0';
        if (copied) *copied = static_cast<int>(terminator);
    }
    return declared;
}
