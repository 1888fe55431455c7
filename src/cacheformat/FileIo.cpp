/*
 * Implements the self-closing descriptor and the read and write loops, which retry after EINTR and
 * keep going after short transfers until all bytes move, the file ends, or a real error occurs.
 */
#include "cacheformat/FileIo.h"

#include <unistd.h>

#include <cerrno>

namespace launcher::fileio {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

// Leaving -1 makes the destructor skip its close; the caller then owns the descriptor and must
// close it.
int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool ReadFull(int fd, unsigned char* block, std::size_t capacity, std::size_t& got) {
    got = 0;
    while (got < capacity) {
        const ssize_t n = ::read(fd, block + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Zero means end of file, so got can end below capacity; a return with got 0 tells the
        // caller the file is done.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace launcher::fileio
