#pragma once
// The zipped hash dictionary the content server offers: one entry, named like the
// dictionary's cache file, taken out of the archive in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace launcher {

// An entry declaring more than this is refused before anything is allocated: a real
// dictionary is a few megabytes, and the size comes from the downloaded archive.
inline constexpr std::uint64_t kMaxDictionaryEntrySize = 256ull * 1024 * 1024;

enum class DictionaryArchiveStatus {
    kOk,
    kNotZip,         // "hashdict OpenZip fail"
    kEntryNotFound,  // "hashdict not found": missing, empty, too large or damaged
};

// Finds the entry named entryName without regard to ASCII case and inflates it whole.
DictionaryArchiveStatus ExtractDictionaryEntry(const void* data, std::size_t size,
                                               const char* entryName,
                                               std::vector<std::uint8_t>& content);

}  // namespace launcher
