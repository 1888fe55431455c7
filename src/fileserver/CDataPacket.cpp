/*
 * Every write goes through Reserve, which grows the storage with SetCapacity when the bytes don't
 * fit after the write position, then moves the position and raises dataEnd to it. Growing frees
 * the old block, so a pointer from an earlier Reserve or Append is invalid after a later write
 * that grows the storage.
 */
#include "fileserver/CDataPacket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void CDataPacket::SetCapacity(size_t n) {
    // This rounds to the next multiple of 256 strictly above n: n = 4 gives 256, and n = 256 gives
    // 512.
    const size_t capacity = (n / kCapacityStep + 1) * kCapacityStep;
    auto* storage = static_cast<char*>(std::malloc(capacity));
    const size_t keep = std::min(capacity, Size());
    if (keep) std::memcpy(storage, storageBegin, keep);
    // The cursors are kept as offsets because the old block they point into is freed just below.
    const ptrdiff_t positionOffset = position - storageBegin;
    const ptrdiff_t dataEndOffset = dataEnd - storageBegin;
    std::free(storageBegin);
    storageBegin = storage;
    storageEnd = storage + capacity;
    // Shrinking is not what callers do; should it happen, keep both cursors inside
    // the storage rather than past its end.
    position = storage + std::min<ptrdiff_t>(positionOffset, static_cast<ptrdiff_t>(capacity));
    dataEnd = storage + std::min<ptrdiff_t>(dataEndOffset, static_cast<ptrdiff_t>(capacity));
}

void CDataPacket::ReleaseStorage() {
    std::free(storageBegin);
    storageBegin = storageEnd = position = dataEnd = nullptr;
}

char* CDataPacket::Reserve(size_t count) {
    // Asking for the current capacity plus count always leaves count bytes past position. For
    // example, a first 4-byte write to an empty record asks for 4 and gets 256.
    if (static_cast<size_t>(storageEnd - position) < count) SetCapacity(Capacity() + count);
    char* at = position;
    position += count;
    if (position > dataEnd) dataEnd = position;
    return at;
}

void CDataPacket::WriteU32(uint32_t value) {
    char* at = Reserve(4);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

void CDataPacket::WriteByte(uint8_t value) { *Reserve(1) = static_cast<char>(value); }

void CDataPacket::WriteBytes(const void* bytes, size_t count) {
    if (count == 0) return;
    std::memcpy(Reserve(count), bytes, count);
}

void CDataPacket::WriteString(const char* text, int length) {
    size_t count = 0;
    if (length >= 0)
        count = static_cast<size_t>(length);
    else if (text)
        count = std::strlen(text);
    // A length above 65535 wraps, so 70000 becomes 4464, and only that many bytes are copied, so
    // the length prefix still matches the payload.
    count &= 0xFFFF;
    char* at = Reserve(2 + count + 1);
    at[0] = static_cast<char>(count & 0xFF);
    at[1] = static_cast<char>(count >> 8);
    if (count) std::memcpy(at + 2, text, count);
    at[2 + count] = 0;
}
