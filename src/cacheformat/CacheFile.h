#pragma once
// Storing a fetched resource in the cache: the head is scrambled, missing folders are
// made, and the file appears whole under its name or not at all.
#include <cstddef>
#include <filesystem>
#include <string>

// Scrambles the first min(length, kScrambledHeadBytes) bytes of data in place (whole
// words only), creates the missing folders of path, then writes the whole buffer to a
// temporary file beside path, flushes it to disk and renames it over path. An earlier
// file at path stays untouched unless the new one is complete. path is UTF-8 with '/'
// separators. False when nothing could be stored.
// The first write into a folder also removes temporary files that earlier, ended
// processes left there (see RemoveLeftoverTemporaries).
[[nodiscard]] bool SaveCacheFile(const std::string& path, char* data, std::size_t length);

// Removes the files in folder (not below it) named like SaveCacheFile's temporary
// files whose process no longer runs: what a crash or power loss left behind mid-write.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const std::filesystem::path& folder);
