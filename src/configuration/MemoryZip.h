#pragma once
// ZIP archives kept entirely in memory, read and written through minizip with file
// functions over a memory block: the package is read straight out of the mapped
// executable and the packing tool builds its archive before writing anything.
#include <cstdint>
#include <string_view>
#include <vector>

#include <unzip.h>
#include <zip.h>

namespace launcher {

// Opens the archive lying at data[0, size); the memory must outlive the handle, which
// is closed with unzClose. Returns nullptr when the bytes are not a readable archive.
// The end-of-central-directory record is searched backwards from the end, so a
// trailer of up to 64 KiB behind the archive (a signature) does not hide it.
unzFile OpenZipFromMemory(const void* data, uint64_t size);

// Locates the entry whose stored name equals the name byte for byte (names of 256
// bytes or more never match) and inflates it whole into content, sized exactly as
// its directory record says. False when the entry is missing or its data is damaged.
[[nodiscard]] bool ReadZipEntry(unzFile zip, const char* name, std::vector<uint8_t>& content);

// Builds an archive in memory. Entries keep the order in which they are added and a
// fixed time stamp, so the same input always gives the same bytes.
class MemoryZipWriter {
public:
    MemoryZipWriter();
    ~MemoryZipWriter();
    MemoryZipWriter(const MemoryZipWriter&) = delete;
    MemoryZipWriter& operator=(const MemoryZipWriter&) = delete;

    // Adds one entry, deflated or stored; names are UTF-8 with "/" separators.
    bool Add(std::string_view name, const void* data, uint64_t size, bool deflate = true);
    // Writes the central directory; the archive is complete only after this.
    bool Finish();
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    zipFile zip_ = nullptr;
    bool failed_ = false;
};

}  // namespace launcher
