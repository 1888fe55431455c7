#include "cacheformat/CacheFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "cacheformat/FileIo.h"
#include "cacheformat/ResourceTransforms.h"

namespace {

std::atomic<unsigned> temporaryCounter{0};
constexpr std::string_view kTemporaryMark = ".part-";

// Unique per process and call, so that two writers never share a temporary file; the
// process id in the name lets a later run tell a leftover from a write in progress.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    std::filesystem::path name = target;
    name += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
            std::to_string(++temporaryCounter);
    return name;
}

// The process id of a name "<target>.part-<pid>-<count>", or 0 for other names.
pid_t TemporaryOwner(const std::string& name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const char* digits = name.c_str() + mark + kTemporaryMark.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0) return 0;
    const char* count = end + 1;
    char* countEnd = nullptr;
    std::strtoul(count, &countEnd, 10);
    if (countEnd == count || *countEnd != 0) return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Sweeps each folder once per process, before its first write.
void SweepOnce(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    RemoveLeftoverTemporaries(folder);
}

// Error codes only: this runs on the HTTP client's disk writer, where an exception
// would end the process.
bool EnsureParentFolder(const std::filesystem::path& target) {
    const std::filesystem::path parent = target.parent_path();
    if (parent.empty()) return true;
    std::error_code error;
    if (std::filesystem::is_directory(parent, error)) return true;
    std::filesystem::create_directories(parent, error);
    return std::filesystem::is_directory(parent, error);
}

}  // namespace

bool SaveCacheFile(const std::string& path, char* data, std::size_t length) {
    if (path.empty() || (data == nullptr && length > 0)) return false;
    const std::filesystem::path target(path);
    if (!EnsureParentFolder(target)) return false;
    SweepOnce(target.parent_path());

    const std::size_t head = std::min(length, kScrambledHeadBytes);
    if (head > 0) ScrambleWords(data, static_cast<int>(head));

    const std::filesystem::path temporary = TemporaryNameFor(target);
    launcher::fileio::UniqueFd file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0) return false;
    // Flushed before the rename: otherwise a crash soon after can leave the new name
    // on a file whose bytes never reached the disk.
    const bool written = launcher::fileio::WriteAll(
                             file.Get(), reinterpret_cast<const unsigned char*>(data), length) &&
                         ::fsync(file.Get()) == 0;
    const bool closed = ::close(file.Release()) == 0;
    std::error_code error;
    if (written && closed) {
        std::filesystem::rename(temporary, target, error);
        if (!error) return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

int RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const pid_t owner = TemporaryOwner(it->path().filename().string());
        if (owner == 0 || owner == ::getpid() || ProcessRuns(owner)) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && std::filesystem::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}
