#pragma once

#include <cstdint>
#include <cstdlib>

// One of a connection's two receive buffers. Bytes before readPosition have been
// parsed; after every receive data[length] is 0, so parsers may treat the held
// bytes as a terminated text.
struct RecvBuffer {
    char* data = nullptr;
    char* readPosition = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;

    int32_t Consumed() const { return static_cast<int32_t>(readPosition - data); }
    int32_t Unparsed() const { return length - Consumed(); }

    // Storage is kept for the next bytes.
    void Empty() {
        readPosition = data;
        length = 0;
        if (data) data[0] = 0;
    }

    // Grows the storage by the given bytes; the read position moves with the data.
    void Grow(int32_t bytes) {
        const int32_t consumed = Consumed();
        capacity += bytes;
        data = static_cast<char*>(std::realloc(data, static_cast<size_t>(capacity)));
        readPosition = data + consumed;
    }

    void Free() {
        std::free(data);
        data = readPosition = nullptr;
        length = capacity = 0;
    }
};
