#pragma once

#include <cstddef>
#include <cstdlib>

// One of a connection's two receive buffers. Bytes before readPosition have been
// parsed; after every receive data[length] is 0, so parsers may treat the held
// bytes as a terminated text. Sizes are std::size_t so that no amount a peer can
// make a connection hold wraps them; how much that is, is bounded by the callers.
struct RecvBuffer {
    char* data = nullptr;
    char* readPosition = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;

    std::size_t Consumed() const { return static_cast<std::size_t>(readPosition - data); }
    std::size_t Unparsed() const { return length - Consumed(); }

    // Storage is kept for the next bytes.
    void Empty() {
        readPosition = data;
        length = 0;
        if (data) data[0] = 0;
    }

    // Grows the storage by the given bytes; the read position moves with the data.
    void Grow(std::size_t bytes) {
        const std::size_t consumed = Consumed();
        void* grown = std::realloc(data, capacity + bytes);
        if (!grown) std::abort();  // out of memory: nothing sensible is left to do
        capacity += bytes;
        data = static_cast<char*>(grown);
        readPosition = data + consumed;
    }

    void Free() {
        std::free(data);
        data = readPosition = nullptr;
        length = capacity = 0;
    }
};
