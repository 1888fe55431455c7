/*
 * Finds where the executable image ends inside a file, so that data appended behind it can be
 * located. FindPackageStart takes the ELF path when the magic bytes match and the PE path
 * otherwise. Both read header fields through ImageReader, which yields nothing for reads outside
 * the span. When a needed field cannot be read, both fall back to the file size, meaning nothing
 * is appended. The result can equal or exceed the size, which callers treat as no package.
 */
#include "configuration/PackageLocator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace launcher {
namespace {

// Reads little- or big-endian integers of the image; a read outside the image gives
// nothing, so broken headers never read past the mapping.
class ImageReader {
public:
    ImageReader(std::span<const uint8_t> image, bool bigEndian)
        : image_(image), bigEndian_(bigEndian) {}

    // The offset test comes first so that size minus offset cannot underflow; for example, bytes
    // 12 34 read as 0x1234 when big-endian and as 0x3412 when little-endian.
    std::optional<uint64_t> Read(uint64_t offset, unsigned width) const {
        if (offset > image_.size() || image_.size() - offset < width) return std::nullopt;
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned shift = 8 * (bigEndian_ ? width - 1 - i : i);
            value |= uint64_t{image_[offset + i]} << shift;
        }
        return value;
    }

private:
    std::span<const uint8_t> image_;
    bool bigEndian_;
};

// Saturates at the maximum, so absurd header values push the end past the image instead of
// wrapping to a small offset.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

constexpr uint32_t kSectionNoBits = 8;

uint64_t FindElfImageEnd(std::span<const uint8_t> image) {
    const uint64_t nothingAppended = image.size();
    if (image.size() < 6) return nothingAppended;
    // Byte 4 is the ELF class, where 2 means 64-bit; byte 5 is the data encoding, where 2 means
    // big-endian.
    const bool is64 = image[4] == 2;
    const ImageReader r(image, image[5] == 2);
    const unsigned word = is64 ? 8 : 4;

    struct Layout {
        uint64_t phoff, shoff, ehsize, phentsize, phnum, shentsize, shnum;
    };
    // Offset of e_phoff; e_shoff follows one word later.
    const uint64_t base = is64 ? 0x20 : 0x1C;
    const auto phoff = r.Read(base, word);
    const auto shoff = r.Read(base + word, word);
    // For 64-bit this is 0x20 + 16 + 4 = 0x34, and for 32-bit it is 0x1C + 8 + 4 = 0x28.
    const uint64_t small = base + uint64_t{2} * word + 4;  // behind e_flags
    const auto ehsize = r.Read(small, 2);
    const auto phentsize = r.Read(small + 2, 2);
    const auto phnum = r.Read(small + 4, 2);
    const auto shentsize = r.Read(small + 6, 2);
    const auto shnum = r.Read(small + 8, 2);
    if (!phoff || !shoff || !ehsize || !phentsize || !phnum || !shentsize || !shnum) {
        return nothingAppended;
    }
    const Layout h{*phoff, *shoff, *ehsize, *phentsize, *phnum, *shentsize, *shnum};

    // The end covers at least the ELF header and both header tables before any segment or section
    // is considered.
    uint64_t end = h.ehsize;
    if (h.phnum > 0)
        end = std::max(end, SaturatingAdd(h.phoff, SaturatingMul(h.phnum, h.phentsize)));
    if (h.shnum > 0)
        end = std::max(end, SaturatingAdd(h.shoff, SaturatingMul(h.shnum, h.shentsize)));
    // A result above the size then reads as no package at the caller.
    if (end > image.size()) return end;  // the tables themselves are cut off

    for (uint64_t i = 0; i < h.phnum; ++i) {
        const uint64_t entry = h.phoff + i * h.phentsize;
        // These are p_offset and p_filesz of each program header.
        const auto offset = r.Read(entry + (is64 ? 8 : 4), word);
        const auto fileSize = r.Read(entry + (is64 ? 0x20 : 0x10), word);
        if (!offset || !fileSize) return nothingAppended;
        end = std::max(end, SaturatingAdd(*offset, *fileSize));
    }
    for (uint64_t i = 0; i < h.shnum; ++i) {
        const uint64_t entry = h.shoff + i * h.shentsize;
        const auto type = r.Read(entry + 4, 4);
        const auto offset = r.Read(entry + (is64 ? 0x18 : 0x10), word);
        const auto size = r.Read(entry + (is64 ? 0x20 : 0x14), word);
        if (!type || !offset || !size) return nothingAppended;
        // NOBITS sections take no bytes in the file, so their offset plus size is not counted.
        if (*type != kSectionNoBits) end = std::max(end, SaturatingAdd(*offset, *size));
    }
    return end;
}

// The layout of a 32-bit PE image as the packaged launcher was built: the section
// table follows a fixed-size optional header.
constexpr uint64_t kNtHeadersOffsetField = 0x3C;
constexpr uint64_t kNumberOfSectionsOffset = 6;
constexpr uint64_t kSectionTableOffset = 248;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSizeOfRawDataOffset = 16;
constexpr uint64_t kPointerToRawDataOffset = 20;

uint64_t FindPeImageEnd(std::span<const uint8_t> image) {
    const uint64_t nothingAppended = image.size();
    const ImageReader r(image, false);
    const auto ntHeaders = r.Read(kNtHeadersOffsetField, 4);
    if (!ntHeaders) return nothingAppended;
    const auto sections = r.Read(*ntHeaders + kNumberOfSectionsOffset, 2);
    if (!sections || *sections == 0) return nothingAppended;
    // 248 is the 4-byte signature, plus the 20-byte file header, plus the 224-byte PE32 optional
    // header; with 3 sections, the last header lies at ntHeaders + 248 + 80.
    const uint64_t last = *ntHeaders + kSectionTableOffset + (*sections - 1) * kSectionHeaderSize;
    const auto rawSize = r.Read(last + kSizeOfRawDataOffset, 4);
    const auto rawPointer = r.Read(last + kPointerToRawDataOffset, 4);
    if (!rawSize || !rawPointer) return nothingAppended;
    // Only the last section header is used; the end of its raw data is taken as the end of the
    // image.
    return *rawPointer + *rawSize;
}

}  // namespace

uint64_t FindPackageStart(std::span<const uint8_t> image) {
    static constexpr uint8_t kElfMagic[] = {0x7F, 'E', 'L', 'F'};
    if (image.size() >= sizeof kElfMagic &&
        std::memcmp(image.data(), kElfMagic, sizeof kElfMagic) == 0) {
        return FindElfImageEnd(image);
    }
    return FindPeImageEnd(image);
}

}  // namespace launcher
