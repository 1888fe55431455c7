/*
 * Opens a file by its UTF-16 path converted to UTF-8, keeps a copy of the path and any open error,
 * and closes the descriptor in the destructor.
 */
#include "orblib/stream/CFileStream.h"

#include "orblib/string/TextConversion.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace orblib::stream {

namespace {

// Read and write bits combine into one access mode: for example, kFileRead | kFileShareWrite opens
// O_RDWR. kFileShareDelete alone counts as no access.
int OpenFlags(uint32_t mode) {
    if (mode & kFileCreate) return O_RDWR | O_CREAT | O_TRUNC;
    const bool read = mode & (kFileRead | kFileShareRead);
    const bool write = mode & (kFileWrite | kFileShareWrite);
    if (read && write) return O_RDWR;
    if (write) return O_WRONLY;
    if (read) return O_RDONLY;
    // No access asked for: the file is opened but can be neither read nor written.
    return O_PATH;
}

}  // namespace

CFileStream::CFileStream(const char16_t* path, uint32_t mode) {
    if (!path) {
        openError_ = EINVAL;
        return;
    }
    const size_t units = std::char_traits<char16_t>::length(path) + 1;
    path_ = new char16_t[units];
    std::memcpy(path_, path, units * sizeof(char16_t));

    const std::string narrow = string::Utf16ToUtf8Replacing(path);
    // Retries when a signal interrupts open. The 0666 mode only matters when kFileCreate makes a
    // new file, and the process umask reduces it.
    do handle_ = ::open(narrow.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
    while (handle_ < 0 && errno == EINTR);
    if (handle_ < 0) {
        openError_ = errno;
        handle_ = kInvalidHandle;
    }
}

CFileStream::~CFileStream() {
    if (handle_ != kInvalidHandle) ::close(handle_);
    delete[] path_;
}

}  // namespace orblib::stream
