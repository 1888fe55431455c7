/*
 * Reads the movie stream format: two little-endian words, magic then length, followed by exactly
 * length bytes pulled in 64 KiB chunks.
 */
#include "platform/movie/MovieStreamReader.h"

#include <algorithm>
#include <limits>

namespace launcher {
namespace {

std::optional<std::uint32_t> ReadWord(com::IStream& stream) {
    unsigned char bytes[4] = {};
    com::ULONG got = 0;
    if (stream.Read(bytes, 4, &got) != com::S_OK || got != 4) return std::nullopt;
    // Little-endian: bytes 01 02 00 00 give 513.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

}  // namespace

std::optional<QByteArray> ReadMovieStream(com::IStream& stream) {
    const auto magic = ReadWord(stream);
    if (!magic || *magic != kMovieStreamMagic) return std::nullopt;
    const auto length = ReadWord(stream);
    // Lengths above the largest int are rejected; a length of 0 yields an empty movie.
    if (!length || *length > std::uint32_t(std::numeric_limits<int>::max())) return std::nullopt;

    QByteArray movie;
    movie.resize(qsizetype(*length));
    qsizetype filled = 0;
    constexpr com::ULONG kChunk = 64 * 1024;
    while (filled < movie.size()) {
        const auto want = com::ULONG(std::min<qsizetype>(kChunk, movie.size() - filled));
        com::ULONG got = 0;
        const com::HRESULT result = stream.Read(movie.data() + filled, want, &got);
        if (result != com::S_OK || got == 0) break;
        // Clamped to want so a stream reporting more than asked cannot push filled past the
        // buffer. For example, a length of 100000 is read as 65536 and then 34464.
        filled += qsizetype(std::min(got, want));
    }
    if (filled != movie.size()) return std::nullopt;
    return movie;
}

}  // namespace launcher
