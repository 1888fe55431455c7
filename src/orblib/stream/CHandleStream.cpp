/*
 * Maps the stream calls directly onto lseek, read, write and ftruncate on a borrowed descriptor,
 * answering -1 for an invalid handle or a bad argument.
 */
#include "orblib/stream/CHandleStream.h"

#include <unistd.h>
#include <cerrno>

namespace orblib::stream {

// Moves the position to the new size before truncating, so afterwards the position sits exactly at
// the new end.
bool CHandleStream::SetSize(int64_t size) {
    if (size < 0 || Seek(size, kBegin) < 0) return false;
    return ::ftruncate(handle_, size) == 0;
}

int64_t CHandleStream::Seek(int64_t offset, int origin) {
    // Indexed by Origin, whose values 0 to 2 the range check below guards.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (handle_ == kInvalidHandle || origin < kBegin || origin > kEnd) return -1;
    return ::lseek(handle_, offset, kWhence[origin]);
}

int64_t CHandleStream::Read(void* buffer, int64_t count) {
    if (handle_ == kInvalidHandle || count < 0) return -1;
    ssize_t n;
    do n = ::read(handle_, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return n;
}

int64_t CHandleStream::Write(const void* buffer, int64_t count) {
    if (handle_ == kInvalidHandle || count < 0) return -1;
    ssize_t n;
    do n = ::write(handle_, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace orblib::stream
