/*
 * Replaces a file whole through a mkstemp temporary file beside the target. WriteAll repeats
 * writes until all content is out, then fchmod, fsync, close and rename run in that order. Any
 * failed step unlinks the temporary file.
 */
#include "system/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <vector>

namespace launcher {

namespace {

// write can store fewer bytes than asked or be interrupted, so the loop retries on EINTR and moves
// past each partial write.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

bool WriteFileWhole(const std::filesystem::path& path, std::string_view content,
                    std::filesystem::perms permissions) {
    // The temporary lies in the target's folder: a rename only replaces atomically
    // within one file system.
    std::string pattern = path.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the six X's in place, so it needs a writable, null-terminated copy of the
    // name.
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    const bool written = WriteAll(fd, content) &&
                         fchmod(fd, static_cast<mode_t>(permissions)) == 0 && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(name.data(), path.c_str()) != 0) {
        unlink(name.data());
        return false;
    }
    return true;
}

}  // namespace launcher
