/*
 * Maps a regular file read-only into memory and unmaps it on Close or destruction; Open first
 * drops any earlier mapping.
 */
#include "configuration/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

FileMapping::~FileMapping() { Close(); }

FileMapping::Result FileMapping::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result::OpenFailed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result::OpenFailed;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // An empty file is never mapped, because mmap rejects length zero, so it reports MapFailed.
    void* view = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);  // the mapping keeps its own reference to the file
    if (view == MAP_FAILED) return Result::MapFailed;
    data_ = static_cast<const uint8_t*>(view);
    size_ = size;
    return Result::Ok;
}

void FileMapping::Close() {
    // The const_cast is needed only because munmap takes a non-const pointer.
    if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace launcher
