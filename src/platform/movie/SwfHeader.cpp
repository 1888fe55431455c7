/*
 * Reads the fixed SWF header and, for uncompressed and zlib files, the frame rectangle, rate and
 * count that follow it. ParseSwfHeader checks the 8-byte prefix, inflates only the first bytes of
 * a CWS body through InflatePrefix, then decodes the variable-width RECT with BitReader. Every
 * failure returns the partly filled header through Fail with valid false and a reason.
 */
#include "platform/movie/SwfHeader.h"

#include <vector>

#include <zlib.h>

namespace launcher {
namespace {

// Bytes 0 to 2 are the signature, byte 3 the version and bytes 4 to 7 the little-endian length.
// For the size below, 5 + 124 = 129 bits round up to 17 bytes, and 4 more bytes give 21.
constexpr std::size_t kSignatureSize = 8;  // signature, version, file length
// The largest RECT (5 + 4 * 31 bits) plus frame rate and count.
constexpr std::size_t kMaxFrameFieldsSize = 17 + 4;

// The header is taken by value, so fields read before the failure, such as compression and
// version, stay visible to the caller.
SwfHeader Fail(SwfHeader header, std::string error) {
    header.valid = false;
    header.error = std::move(error);
    return header;
}

// Inflates just enough of a CWS body to read the frame fields.
bool InflatePrefix(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    // out is sized to 21 bytes, so inflating stops once those are produced and never unpacks the
    // rest of the body.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    out.assign(kMaxFrameFieldsSize, 0);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int status = Z_OK;
    while (zs.avail_out > 0 && status == Z_OK) status = inflate(&zs, Z_SYNC_FLUSH);
    // out shrinks to the bytes actually produced. A short stream leaves fewer than 21, and
    // BitReader or the length check then reports truncation.
    out.resize(out.size() - zs.avail_out);
    inflateEnd(&zs);
    // Z_BUF_ERROR means no further progress was possible, for example because the input ran out.
    // That is not treated as corruption; the later length checks decide.
    return status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR;
}

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Bits are read from the most significant bit of each byte, and the value is built with its
    // high bit first. Example: 5 bits from byte 0x78 (01111000) give 01111, which is 15.
    bool Read(int bits, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < bits; ++i) {
            // The bounds check runs before every bit, so a field that runs past the data fails
            // instead of reading beyond it.
            if (bit_ / 8 >= size_) return false;
            const int b = (data_[bit_ / 8] >> (7 - bit_ % 8)) & 1;
            value = (value << 1) | std::uint32_t(b);
            ++bit_;
        }
        return true;
    }
    bool ReadSigned(int bits, std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!Read(bits, raw)) return false;
        // Sign extension: if the top bit of the field is set, every higher bit is filled. Example:
        // 4 bits 1110 give raw 14, which becomes -2.
        if (bits > 0 && (raw >> (bits - 1)) & 1) raw |= ~std::uint32_t(0) << bits;
        value = std::int32_t(raw);
        return true;
    }
    // Rounds up to whole bytes, because the frame rate starts at the byte after the RECT. Example:
    // 65 bits give 9.
    std::size_t BytesUsed() const { return (bit_ + 7) / 8; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t bit_ = 0;
};

}  // namespace

const char* SwfCompressionName(SwfCompression compression) {
    switch (compression) {
        case SwfCompression::None:
            return "uncompressed (FWS)";
        case SwfCompression::Zlib:
            return "zlib (CWS)";
        case SwfCompression::Lzma:
            return "LZMA (ZWS)";
    }
    // Reached only for values outside the three enumerators.
    return "";
}

SwfHeader ParseSwfHeader(const std::uint8_t* data, std::size_t size) {
    SwfHeader header;
    if (size < kSignatureSize) return Fail(header, "shorter than a SWF header");
    // The bytes 'W' and 'S' are checked first, then byte 0 decides between F, C and Z.
    if (data[1] != 'W' || data[2] != 'S') return Fail(header, "not a SWF file (bad signature)");
    switch (data[0]) {
        case 'F':
            header.compression = SwfCompression::None;
            break;
        case 'C':
            header.compression = SwfCompression::Zlib;
            break;
        case 'Z':
            header.compression = SwfCompression::Lzma;
            break;
        default:
            return Fail(header, "not a SWF file (bad signature)");
    }
    header.version = data[3];
    // Little-endian: bytes 0x10 0x27 0x00 0x00 give 10000.
    header.fileLength = std::uint32_t(data[4]) | std::uint32_t(data[5]) << 8 |
                        std::uint32_t(data[6]) << 16 | std::uint32_t(data[7]) << 24;
    if (header.version == 0) return Fail(header, "version 0");
    if (header.fileLength < kSignatureSize + 5) return Fail(header, "file length too small");
    // Only FWS can be compared against the data, since for CWS and ZWS the length announced is the
    // unpacked one.
    if (header.compression == SwfCompression::None && header.fileLength > size)
        return Fail(header, "truncated: file length exceeds the data");

    const std::uint8_t* body = data + kSignatureSize;
    std::size_t bodySize = size - kSignatureSize;
    std::vector<std::uint8_t> inflated;
    // ZWS headers are valid without frame facts, so frameKnown stays false.
    if (header.compression == SwfCompression::Lzma) {
        // ZWS: compressed length (4) and LZMA properties (5) follow; the body is not
        // unpacked here, so only the outer facts are known.
        if (bodySize < 9) return Fail(header, "truncated LZMA header");
        if (header.version < 13) return Fail(header, "LZMA needs version 13 or later");
        header.valid = true;
        return header;
    }
    if (header.compression == SwfCompression::Zlib) {
        if (header.version < 6) return Fail(header, "zlib needs version 6 or later");
        if (!InflatePrefix(body, bodySize, inflated)) return Fail(header, "zlib data is corrupt");
        // From here on, body is the inflated prefix of at most 21 bytes, not the compressed input.
        body = inflated.data();
        bodySize = inflated.size();
    }

    BitReader bits(body, bodySize);
    std::uint32_t nbits = 0;
    // The 5-bit nbits sets the width of each of the four signed fields. Example: nbits 15 gives 5
    // + 4 × 15 = 65 bits.
    if (!bits.Read(5, nbits) || !bits.ReadSigned(int(nbits), header.xMin) ||
        !bits.ReadSigned(int(nbits), header.xMax) || !bits.ReadSigned(int(nbits), header.yMin) ||
        !bits.ReadSigned(int(nbits), header.yMax))
        return Fail(header, "truncated frame size");
    const std::size_t used = bits.BytesUsed();
    if (bodySize < used + 4) return Fail(header, "truncated frame rate and count");
    // The rate is 8.8 fixed point with the fraction byte first. Bytes 0x00 0x18 give 24.0, and
    // 0x80 0x0C give 12.5.
    header.frameRate = body[used + 1] + body[used] / 256.0;
    // The frame count is a 16-bit little-endian value.
    header.frameCount = body[used + 2] | body[used + 3] << 8;
    if (header.xMax < header.xMin || header.yMax < header.yMin)
        return Fail(header, "negative frame size");
    header.frameKnown = true;
    header.valid = true;
    return header;
}

}  // namespace launcher
