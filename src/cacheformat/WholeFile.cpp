/*
 * Loads whole regular files and writes files atomically: the bytes go to a uniquely named
 * temporary file in the target's folder, are flushed to disk, and are then renamed over the
 * target. SaveFile and SaveFileWithMode differ only in whether a fixed permission mode is forced
 * onto the temporary file before any byte is written. The temporary sits in the target's folder
 * because rename replaces atomically only within one file system.
 */
#include "cacheformat/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "cacheformat/FileIo.h"

using launcher::fileio::ReadFull;
using launcher::fileio::UniqueFd;
using launcher::fileio::WriteAll;

namespace {

// For example "x/y/z" gives "x/y", "/a" gives "/", and "a" gives ".".
std::string ParentFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A name of its own per process and call, short enough never to exceed the folder's
// name length limit whatever the target's name is.
int CreateTemporaryBeside(const std::string& path, std::string& tempPath, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = ParentFolder(path);
    // Only a name clash (EEXIST) moves on to the next name, at most 16 tries; any other open error
    // returns -1 at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = folder + "/.savefile-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++) + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteThroughTemporary(const std::string& path, const void* data, std::size_t length,
                           std::optional<mode_t> exactMode) {
    if (path.empty() || (data == nullptr && length > 0)) return false;
    std::string tempPath;
    // With a forced mode the file starts at 0600, so no other user can read it before fchmod sets
    // the final bits.
    UniqueFd file(CreateTemporaryBeside(path, tempPath, exactMode ? 0600 : 0666));
    if (file.Get() < 0) return false;
    const bool written = (!exactMode || ::fchmod(file.Get(), *exactMode) == 0) &&
                         WriteAll(file.Get(), static_cast<const unsigned char*>(data), length) &&
                         ::fsync(file.Get()) == 0 && ::close(file.Release()) == 0;
    // If a step fails before Release, UniqueFd still closes the descriptor on return; the
    // temporary is unlinked so none is left behind.
    if (!written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> LoadFile(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string bytes;
    unsigned char block[64 * 1024];
    for (;;) {
        std::size_t got = 0;
        if (!ReadFull(file.Get(), block, sizeof block, got)) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(reinterpret_cast<const char*>(block), got);
    }
}

bool SaveFile(const std::string& path, const void* data, std::size_t length) {
    return WriteThroughTemporary(path, data, length, std::nullopt);
}

bool SaveFileWithMode(const std::string& path, const void* data, std::size_t length,
                      unsigned mode) {
    // Only the permission, setuid, setgid and sticky bits are kept.
    return WriteThroughTemporary(path, data, length, static_cast<mode_t>(mode & 07777));
}
