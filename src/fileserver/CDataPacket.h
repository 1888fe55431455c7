#pragma once

#include <cstddef>
#include <cstdint>

class CSendPacketPool;

// One outgoing message. position is the write cursor while the packet is built and
// the send cursor while it is sent; dataEnd is the highest position written. A
// record without storage has all four cursors null.
class CDataPacket {
public:
    static constexpr size_t kCapacityStep = 256;

    char* storageBegin = nullptr;
    char* storageEnd = nullptr;
    char* position = nullptr;
    char* dataEnd = nullptr;
    CSendPacketPool* owner = nullptr;

    size_t Capacity() const { return static_cast<size_t>(storageEnd - storageBegin); }
    size_t Size() const { return static_cast<size_t>(dataEnd - storageBegin); }
    const char* Data() const { return storageBegin; }
    bool HasStorage() const { return storageBegin != nullptr; }

    void WriteU32(uint32_t value);  // little-endian
    void WriteByte(uint8_t value);
    void WriteBytes(const void* bytes, size_t count);
    // The protocol's string form: 16-bit little-endian length, the bytes, a 0 byte.
    // A negative length means "up to the terminator" (0 for a null text); longer
    // texts have their length cut to 16 bits.
    void WriteString(const char* text, int length);
    // Makes room for count bytes at the write position and returns where they go,
    // so that a caller can fill them in place (a file read straight into the
    // packet, say).
    char* Append(size_t count) { return Reserve(count); }
    // Grows the storage to the smallest multiple of 256 above n, keeping the data
    // and both cursors.
    void SetCapacity(size_t n);

    // Frees the storage and nulls the cursors.
    void ReleaseStorage();

private:
    char* Reserve(size_t count);
};
