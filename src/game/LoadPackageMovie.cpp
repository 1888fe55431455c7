/*
 * Reads a named package entry into a local buffer and passes it to LoadMovieFromMemory; the buffer
 * is freed on return, once the control has taken the stream.
 */
#include "game/LoadPackageMovie.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "configuration/LauncherConfig.h"
#include "configuration/TextConvert.h"
#include "game/LoadMovieFromMemory.h"
#include "orblib/Log.h"

bool LoadPackageMovie(CShockwaveFlash* control, const LauncherConfig& config,
                      const char* entryName) {
    if (!control || !entryName) return false;
    std::vector<std::uint8_t> movie;
    if (!config.ReadPackageEntry(entryName, movie)) {
        orblib::Log(orblib::kLogError, u"package entry %hs missing: no movie to play", entryName);
        return false;
    }
    // The memory loader takes a 32-bit length, so a larger entry is refused rather than truncated.
    if (movie.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    return LoadMovieFromMemory(control, movie.data(), static_cast<std::uint32_t>(movie.size()));
}
