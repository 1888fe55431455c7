/*
 * Holds the process-wide suffix list and uses it to choose between two check values for a file or
 * a buffer: a zlib CRC-32 when the extension is listed, and the byte length otherwise. File reads
 * go through ReadBlock, which loops until a block is full or the file ends, so CrcOfFile can
 * descramble exactly the head of the first block before hashing it. Writes go through
 * WriteThroughTemporary, which writes, flushes and closes a uniquely named file beside the target,
 * renames it over the target, and removes it on any failure. FileDescriptor closes each opened
 * descriptor on every early return.
 */
#include "fileserver/ResourceCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>

#include "fileserver/ResourceTransforms.h"
#include "orblib/string/TextConversion.h"

namespace {

// kScrambledHead is smaller than this block size, so the whole scrambled head always lies in the
// first block that CrcOfFile reads.
constexpr std::size_t kReadBlock = 1024;
constexpr std::size_t kScrambledHead = 256;

// Set on the UI thread before the server's threads start and only read afterwards;
// this mirrors how the dictionary is shared, so it needs no lock.
std::optional<std::string> g_suffixList;

// Crc32(0, nullptr, 0) gives zlib's starting value, and passing an earlier result carries the
// checksum on, so CrcOfFile can chain its blocks. A piece of 0x40000000 bytes (1 GiB) fits zlib's
// uInt, so a 3 GiB buffer goes in as three pieces.
std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t length) {
    // zlib's length parameter is 32-bit; feed large buffers in pieces.
    while (length > 0) {
        const uInt piece = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = static_cast<std::uint32_t>(::crc32(crc, data, piece));
        data += piece;
        length -= piece;
    }
    return crc;
}

// Owns one descriptor and closes it when destroyed unless release has handed it over; a negative
// value means there is none. Copying is deleted so that a descriptor is never closed twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // WriteThroughTemporary calls release so it can close the file itself and check close's
    // result; the destructor then has nothing to close.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Fills the whole block unless the file ends: a short read in the middle of the
// scrambled head would otherwise descramble only part of it.
bool ReadBlock(int fd, unsigned char* block, std::size_t capacity, std::size_t& got) {
    got = 0;
    while (got < capacity) {
        const ssize_t n = ::read(fd, block + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // End of file stops the loop early, so got is below capacity only at the end of the file.
        // EINTR is retried, and any other error fails with got holding the bytes read so far.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The first read error gives nullopt, so a file that was only partly read never yields a CRC,
// while an empty file gives the starting value. Only the first block is descrambled: a 100-byte
// file has all 100 bytes passed to ScrambleWords, but a 5000-byte file only bytes 0 to 255.
std::optional<std::uint32_t> CrcOfFile(int fd, bool descramble) {
    unsigned char block[kReadBlock];
    std::uint32_t crc = Crc32(0, nullptr, 0);
    bool first = true;
    for (;;) {
        std::size_t got = 0;
        if (!ReadBlock(fd, block, sizeof block, got)) return std::nullopt;
        if (got == 0) return crc;
        if (first && descramble)
            ScrambleWords(block, static_cast<int>(got < kScrambledHead ? got : kScrambledHead));
        first = false;
        crc = Crc32(crc, block, got);
    }
}

// Partial writes are continued from where they stopped, EINTR is retried and other errors fail. A
// call with zero length writes nothing and succeeds.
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

// "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the temporary file is made in the target's
// own folder and the rename stays inside one file system.
std::string ParentFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A name of its own per process and call, short enough never to exceed the folder's
// name length limit whatever the target's name is.
int CreateTemporaryBeside(const std::string& path, std::string& tempPath, mode_t mode) {
    // The atomic increment gives each call its own number even across threads, and the pid keeps
    // processes apart.
    static std::atomic<unsigned> counter{0};
    const std::string folder = ParentFolder(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = folder + "/.savefile-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++) + ".tmp";
        // O_EXCL never reuses an existing file. Only EEXIST moves on to the next name, for at most
        // 16 tries; any other error returns -1 at once.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteThroughTemporary(const std::string& path, const void* data, std::size_t length,
                           std::optional<mode_t> exactMode) {
    // A null pointer is accepted only for zero bytes, which writes an empty file.
    if (path.empty() || (data == nullptr && length > 0)) return false;
    std::string tempPath;
    // With an exact mode the file is created as 0600, so no other user can open it before fchmod
    // sets the mode; otherwise 0666 is reduced by the umask.
    FileDescriptor file(CreateTemporaryBeside(path, tempPath, exactMode ? 0600 : 0666));
    if (file.get() < 0) return false;
    // Each step runs only when the one before it succeeded: fchmod, write, fsync, then close
    // through release so that a close error counts. The rename is reached only after the data has
    // been flushed.
    const bool written = (!exactMode || ::fchmod(file.get(), *exactMode) == 0) &&
                         WriteAll(file.get(), static_cast<const unsigned char*>(data), length) &&
                         ::fsync(file.get()) == 0 && ::close(file.release()) == 0;
    // A failed rename leaves path as it was; in every failure the temporary file is unlinked.
    if (!written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

// The list is kept as UTF-8 so the search runs on the path's own bytes; for valid
// UTF-8 a byte substring match is exactly a character substring match.
void SetCachedSuffixes(const std::u16string& text) {
    g_suffixList = orblib::string::Utf16ToUtf8(text);
}

void ClearCachedSuffixes() { g_suffixList.reset(); }

bool IsCachedSuffix(const std::string& path) {
    // Only the last '.' in the whole path counts: "a.tar.gz" checks "gz", and a dot in a folder
    // name counts too, so "v1.2/file" checks "2/file".
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || !g_suffixList) return false;
    return g_suffixList->find(std::string_view(path).substr(dot + 1)) != std::string::npos;
}

std::optional<std::uint32_t> ComputeCheckValue(const std::string& path, const void* data,
                                               std::size_t length, bool descramble) {
    // This gives the value 0 rather than nullopt, and no file is touched.
    if (path.empty() || path.find('.') == std::string::npos) return 0u;
    const bool listed = IsCachedSuffix(path);
    if (data != nullptr && length > 0) {
        // Buffered data is never descrambled; the descramble flag applies only when the file
        // itself is read.
        if (!listed) return static_cast<std::uint32_t>(length);
        return Crc32(Crc32(0, nullptr, 0), static_cast<const unsigned char*>(data), length);
    }
    // A null pointer or a zero length falls through to here, so an empty buffer is checked against
    // the file on disk.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct stat info {};
    // fstat on the open descriptor checks the same file that is read next; folders, devices and
    // other non-regular files give nullopt.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // An unlisted file is not read at all; its size comes from fstat.
    if (!listed) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size));
    return CrcOfFile(file.get(), descramble);
}

std::optional<std::string> LoadFile(const std::string& path) {
    // The result of open is checked together with fstat below; after a failed open the descriptor
    // is -1 and the destructor closes nothing.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string bytes;
    // Each call takes a 64 KiB buffer on the stack; ReadBlock fills it unless the file ends first.
    unsigned char block[64 * 1024];
    for (;;) {
        std::size_t got = 0;
        if (!ReadBlock(file.get(), block, sizeof block, got)) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(reinterpret_cast<const char*>(block), got);
    }
}

// With no exact mode the new file is 0666 under the umask, so the replaced file's earlier
// permissions are not kept.
bool SaveFile(const std::string& path, const void* data, std::size_t length) {
    return WriteThroughTemporary(path, data, length, std::nullopt);
}

bool SaveFileWithMode(const std::string& path, const void* data, std::size_t length,
                      unsigned mode) {
    // Only the permission, setuid, setgid and sticky bits are kept: 0100644, for example, becomes
    // 0644.
    return WriteThroughTemporary(path, data, length, static_cast<mode_t>(mode & 07777));
}
