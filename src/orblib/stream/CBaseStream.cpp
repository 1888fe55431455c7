/*
 * Gives streams default size and copy operations built only on the virtual Seek, Read and Write.
 */
#include "orblib/stream/CBaseStream.h"

#include <algorithm>
#include <memory>

namespace orblib::stream {

// Finds the size by seeking to the end and then back; a stream that cannot report its position
// answers -1.
int64_t CBaseStream::GetSize() {
    const int64_t position = Seek(0, kCurrent);
    if (position < 0) return -1;
    const int64_t end = Seek(0, kEnd);
    Seek(position, kBegin);
    return end;
}

bool CBaseStream::SetSize(int64_t) { return false; }

int64_t CBaseStream::CopyFrom(CBaseStream& source, int64_t count) {
    const int64_t position = source.Seek(0, kCurrent);
    if (count == 0) {
        source.Seek(0, kBegin);
        count = source.GetSize();
    }
    if (count <= 0) {
        // Rewound above for an empty source: put it back where it was.
        if (position >= 0) source.Seek(position, kBegin);
        return count;
    }
    auto buffer = std::make_unique<char[]>(kCopyBufferSize);
    int64_t copied = 0;
    do {
        // Each round reads at most 8192 bytes, so with full reads a count of 20000 takes 8192,
        // 8192 and 3616. An early end or a failed read stops the loop with the bytes copied so
        // far.
        const int64_t n = source.Read(buffer.get(), std::min(kCopyBufferSize, count - copied));
        if (n <= 0) break;
        Write(buffer.get(), n);
        copied += n;
    } while (copied < count);
    if (position >= 0) source.Seek(position, kBegin);
    return copied;
}

}  // namespace orblib::stream
