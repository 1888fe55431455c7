#pragma once
// Reads a movie out of a stream the way the Flash control's persistence load does:
// a 4-byte magic, a 4-byte length, then the movie bytes until the stream ends.
#include <optional>

#include <QByteArray>

#include "platform/movie/ComStream.h"

namespace launcher {

constexpr std::uint32_t kMovieStreamMagic = 0x55665566u;

// The movie bytes, or nothing when the magic is wrong or the stream delivers fewer
// bytes than its length word announced.
std::optional<QByteArray> ReadMovieStream(com::IStream& stream);

}  // namespace launcher
