#include "http/ResponseFileWriter.h"

#include "fileserver/ResourceTransforms.h"
#include "orblib/string/TextConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace launcher {
namespace {

std::atomic<unsigned> temporaryCounter{0};

// Unique per process and call, so that two writers never share a temporary file.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    std::filesystem::path name = target;
    name += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++temporaryCounter);
    return name;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool EnsureParentFolder(const std::filesystem::path& target) {
    const std::filesystem::path parent = target.parent_path();
    if (parent.empty()) return true;
    std::error_code error;
    if (std::filesystem::is_directory(parent, error)) return true;
    std::filesystem::create_directories(parent, error);
    return std::filesystem::is_directory(parent, error);
}

}  // namespace

bool SaveScrambledBody(const std::u16string& savePath, std::vector<char>& body) {
    if (savePath.empty()) return false;
    // Converted by the library's own converter: it replaces what is not valid UTF-16,
    // where the standard path conversion would throw on the writer thread.
    const std::filesystem::path target(orblib::string::Utf16ToUtf8(savePath));
    if (!EnsureParentFolder(target)) return false;

    const int headBytes = static_cast<int>(std::min<size_t>(body.size(), kScrambledHeadBytes));
    if (headBytes > 0) ScrambleWords(body.data(), headBytes);

    const std::filesystem::path temporary = TemporaryNameFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, body.data(), body.size());
    const bool closed = ::close(fd) == 0;
    std::error_code error;
    if (written && closed) {
        std::filesystem::rename(temporary, target, error);
        if (!error) return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace launcher
