/*
 * Gives minizip a set of file callbacks that work on memory instead of disk, so archives are read
 * from and written to byte buffers. OpenZipFromMemory and MemoryZipWriter each build a
 * MemorySource and pass its address to minizip as the opaque pointer. The open callback turns it
 * into a heap MemoryStream that tracks the position, and the close callback deletes that stream. A
 * stream with a sink reads and writes that vector; one without is a read-only view of the given
 * block. ReadZipEntry then inflates single entries through the unzip API.
 */
#include "configuration/MemoryZip.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace launcher {
namespace {

// One open "file" of minizip: either a read-only block or a growable buffer.
struct MemoryStream {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    std::vector<uint8_t>* sink = nullptr;
    uint64_t position = 0;
    bool error = false;

    // For a writer the size is the vector's current length, which grows as data is written.
    uint64_t Size() const { return sink != nullptr ? sink->size() : size; }
};

// What the open callback needs to create a stream: the opaque pointer of the file
// function table points at one of these.
struct MemorySource {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    std::vector<uint8_t>* sink = nullptr;
};

voidpf OpenStream(voidpf opaque, const void* /*name*/, int /*mode*/) {
    const auto* source = static_cast<const MemorySource*>(opaque);
    return new MemoryStream{source->data, source->size, source->sink};
}

uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    const uint8_t* data = s->sink != nullptr ? s->sink->data() : s->data;
    // Reading at or past the end yields 0 bytes, which minizip takes as the end of the data.
    const uint64_t available = s->Size() > s->position ? s->Size() - s->position : 0;
    const uint64_t count = std::min<uint64_t>(size, available);
    if (count > 0) std::memcpy(buffer, data + s->position, count);
    s->position += count;
    return static_cast<uLong>(count);
}

uLong WriteStream(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // Read-only streams refuse writes and record the error, which StreamError then reports as 1.
    if (s->sink == nullptr) {
        s->error = true;
        return 0;
    }
    // A seek past the end followed by a write zero-fills the gap: with position 10 on a 4-byte
    // buffer, writing 2 bytes resizes it to 12 and bytes 4 to 9 are zero.
    if (s->sink->size() < s->position + size) s->sink->resize(s->position + size);
    std::memcpy(s->sink->data() + s->position, buffer, size);
    s->position += size;
    return size;
}

ZPOS64_T TellStream(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = s->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = s->Size();
            break;
        default:
            return -1;
    }
    // Rejects offsets whose sum with the base would wrap around 64 bits.
    if (offset > std::numeric_limits<uint64_t>::max() - base) return -1;
    const uint64_t target = base + offset;
    // A reader may not move past the end; a writer may (the gap is filled on write).
    if (s->sink == nullptr && target > s->size) return -1;
    s->position = target;
    return 0;
}

int CloseStream(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int StreamError(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->error ? 1 : 0; }

zlib_filefunc64_def MemoryFileFunctions(MemorySource* source) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    functions.opaque = source;
    return functions;
}

constexpr size_t kMaxEntryName = 256;
constexpr int kUtf8NamesFlag = 1 << 11;

}  // namespace

unzFile OpenZipFromMemory(const void* data, uint64_t size) {
    // minizip reads the source only while opening; every stream copies what it needs.
    MemorySource source{static_cast<const uint8_t*>(data), size, nullptr};
    zlib_filefunc64_def functions = MemoryFileFunctions(&source);
    return unzOpen2_64("memory", &functions);
}

bool ReadZipEntry(unzFile zip, const char* name, std::vector<uint8_t>& content) {
    // Names of 256 bytes or more are refused before any lookup, so they never match.
    if (zip == nullptr || name == nullptr || std::strlen(name) >= kMaxEntryName) return false;
    if (unzLocateFile(zip, name, /*case sensitive*/ 1) != UNZ_OK) return false;

    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // Sized from the directory record; a zero-size entry skips the read loop and yields empty
    // content.
    std::vector<uint8_t> buffer(info.uncompressed_size);
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;

    uint64_t filled = 0;
    bool ok = true;
    while (filled < buffer.size()) {
        // Each request is bounded so that it fits both the unsigned length parameter and the int
        // result of unzReadCurrentFile.
        const uint64_t chunk =
            std::min<uint64_t>(buffer.size() - filled, std::numeric_limits<int>::max() / 2);
        const int read =
            unzReadCurrentFile(zip, buffer.data() + filled, static_cast<unsigned>(chunk));
        // A result of 0 before the buffer is full means the data is shorter than its record; a
        // negative result is a read or inflate error.
        if (read <= 0) {
            ok = false;
            break;
        }
        filled += static_cast<uint64_t>(read);
    }
    // Closing checks the CRC once the whole entry was read.
    const int closed = unzCloseCurrentFile(zip);
    if (!ok || closed != UNZ_OK) return false;
    // Content is replaced only on full success and is left untouched on any failure.
    content = std::move(buffer);
    return true;
}

MemoryZipWriter::MemoryZipWriter() {
    // bytes_ is the sink, so everything minizip writes, including the central directory, lands in
    // Bytes().
    MemorySource source{nullptr, 0, &bytes_};
    zlib_filefunc64_def functions = MemoryFileFunctions(&source);
    zip_ = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    failed_ = zip_ == nullptr;
}

MemoryZipWriter::~MemoryZipWriter() {
    // Closes the archive if Finish was never called.
    if (zip_ != nullptr) zipClose(zip_, nullptr);
}

bool MemoryZipWriter::Add(std::string_view name, const void* data, uint64_t size, bool deflate) {
    if (failed_ || zip_ == nullptr) return false;
    zip_fileinfo info{};
    info.tmz_date.tm_year = 1980;  // the earliest time a ZIP record can hold
    info.tmz_date.tm_mday = 1;
    const std::string entryName(name);
    // Zip64 records are switched on only for entries whose size does not fit the 32-bit fields.
    const int zip64 = size >= 0xFFFFFFFFu ? 1 : 0;
    // Method 0 stores the data; -MAX_WBITS selects the raw deflate stream that ZIP entries hold;
    // kUtf8NamesFlag sets general purpose bit 11, which marks the name as UTF-8.
    int rc = zipOpenNewFileInZip4_64(
        zip_, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
        deflate ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
        nullptr, 0, 0, kUtf8NamesFlag, zip64);
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    // Writes in pieces of at most 1 GiB because the call takes an unsigned length, and stops at
    // the first error.
    while (rc == ZIP_OK && written < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(size - written, 1u << 30));
        rc = zipWriteInFileInZip(zip_, bytes + written, chunk);
        written += chunk;
    }
    // The entry is closed only when every write succeeded; once failed_ is set, later Add calls
    // are refused and Finish reports failure.
    if (rc == ZIP_OK) rc = zipCloseFileInZip(zip_);
    failed_ = rc != ZIP_OK;
    return !failed_;
}

bool MemoryZipWriter::Finish() {
    if (zip_ == nullptr) return false;
    const int rc = zipClose(zip_, nullptr);
    // Cleared so the destructor does not close a second time; a repeated Finish returns false.
    zip_ = nullptr;
    failed_ = failed_ || rc != ZIP_OK;
    return !failed_;
}

}  // namespace launcher
