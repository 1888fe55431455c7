/*
 * Opens an in-memory zip, finds the named entry, checks its declared size and inflates it into
 * content; every return closes the archive through ZipCloser.
 */
#include "loading/DictionaryArchive.h"

#include "configuration/MemoryZip.h"

namespace launcher {

namespace {

// Passed as minizip's case-sensitivity argument, where 2 compares names without regard to case.
constexpr int kCaseInsensitive = 2;

struct ZipCloser {
    unzFile zip;
    ~ZipCloser() {
        if (zip) unzClose(zip);
    }
};

}  // namespace

DictionaryArchiveStatus ExtractDictionaryEntry(const void* data, std::size_t size,
                                               const char* entryName,
                                               std::vector<std::uint8_t>& content) {
    // Null or empty data is reported as not a zip, without calling the zip reader.
    if (!data || size == 0) return DictionaryArchiveStatus::kNotZip;
    ZipCloser archive{OpenZipFromMemory(data, size)};
    if (!archive.zip) return DictionaryArchiveStatus::kNotZip;
    if (!entryName || unzLocateFile(archive.zip, entryName, kCaseInsensitive) != UNZ_OK)
        return DictionaryArchiveStatus::kEntryNotFound;

    unz_file_info64 info{};
    char storedName[256] = {};
    if (unzGetCurrentFileInfo64(archive.zip, &info, storedName, sizeof storedName, nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        return DictionaryArchiveStatus::kEntryNotFound;
    }
    // The declared size is checked before ReadZipEntry allocates anything; an empty entry counts
    // as not found.
    if (info.uncompressed_size == 0 || info.uncompressed_size > kMaxDictionaryEntrySize)
        return DictionaryArchiveStatus::kEntryNotFound;
    // The entry is read by the name it is stored under, which the locate above found.
    if (!ReadZipEntry(archive.zip, storedName, content))
        return DictionaryArchiveStatus::kEntryNotFound;
    return DictionaryArchiveStatus::kOk;
}

}  // namespace launcher
