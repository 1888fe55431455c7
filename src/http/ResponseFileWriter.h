#pragma once
// Storing a fetched body in the cache: the head is scrambled, and the file appears whole
// under its name or not at all.
#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

// The cache hides the first bytes of every file; at most this many are scrambled.
inline constexpr int kScrambledHeadBytes = 256;

// Scrambles the first min(size, 256) bytes of body in place (whole words only), then
// writes the whole body to a temporary file beside savePath and renames it over
// savePath, creating missing folders first. An earlier file at savePath stays untouched
// unless the new one is complete. Returns false when nothing could be stored.
// The first write into a folder also removes temporary files that earlier, ended
// processes left there (see RemoveLeftoverTemporaries).
bool SaveScrambledBody(const std::u16string& savePath, std::vector<char>& body);

// Removes the files in folder (not below it) named like this writer's temporary
// files whose process no longer runs: what a crash or power loss left behind
// mid-write. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace launcher
