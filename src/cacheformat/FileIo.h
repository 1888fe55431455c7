#pragma once
// The few POSIX file steps the cache-format functions share: a descriptor that closes
// itself, and reads and writes that go on through short transfers and interruptions.
#include <cstddef>

namespace launcher::fileio {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor over, so that its close can be checked.
    int Release();

private:
    int fd_;
};

// Reads until capacity bytes are in or the file ends; got receives the count. False on
// a read error. A short read in the middle of a file would otherwise end a block early.
[[nodiscard]] bool ReadFull(int fd, unsigned char* block, std::size_t capacity, std::size_t& got);

// Writes every byte; false on a write error.
[[nodiscard]] bool WriteAll(int fd, const unsigned char* data, std::size_t length);

}  // namespace launcher::fileio
