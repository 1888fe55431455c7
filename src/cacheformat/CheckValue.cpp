#include "cacheformat/CheckValue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>

#include "cacheformat/FileIo.h"
#include "cacheformat/ResourceTransforms.h"
#include "orblib/string/TextConversion.h"

namespace {

constexpr std::size_t kReadBlock = 1024;

// Set on the UI thread before the server's threads start and only read afterwards;
// this mirrors how the dictionary is shared, so it needs no lock.
std::optional<std::string> g_suffixList;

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

std::optional<std::uint32_t> CrcOfFile(int fd, bool descramble) {
    unsigned char block[kReadBlock];
    std::uint32_t crc = Crc32(0, nullptr, 0);
    bool first = true;
    for (;;) {
        std::size_t got = 0;
        if (!launcher::fileio::ReadFull(fd, block, sizeof block, got)) return std::nullopt;
        if (got == 0) return crc;
        if (first && descramble)
            ScrambleWords(block, static_cast<int>(std::min(got, kScrambledHeadBytes)));
        first = false;
        crc = Crc32(crc, block, got);
    }
}

}  // namespace

// The list is kept as UTF-8 so the search runs on the path's own bytes; for valid
// UTF-8 a byte substring match is exactly a character substring match.
void SetCachedSuffixes(const std::u16string& text) {
    g_suffixList = orblib::string::Utf16ToUtf8Replacing(text);
}

void ClearCachedSuffixes() { g_suffixList.reset(); }

bool IsCachedSuffix(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || !g_suffixList) return false;
    return g_suffixList->find(std::string_view(path).substr(dot + 1)) != std::string::npos;
}

std::optional<std::uint32_t> ComputeCheckValue(const std::string& path, const void* data,
                                               std::size_t length, bool descramble) {
    if (path.empty() || path.find('.') == std::string::npos) return 0u;
    const bool listed = IsCachedSuffix(path);
    if (data != nullptr && length > 0) {
        if (!listed) return static_cast<std::uint32_t>(length);
        return Crc32(Crc32(0, nullptr, 0), static_cast<const unsigned char*>(data), length);
    }
    launcher::fileio::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (!listed) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size));
    return CrcOfFile(file.Get(), descramble);
}
