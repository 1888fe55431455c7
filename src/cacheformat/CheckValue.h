#pragma once
// The check values of cached files: the process-wide suffix list that decides which
// files are checked by CRC-32, and the check value itself.
//
// Paths are UTF-8 byte strings with '/' separators (the native form here); the
// callers convert names once, at the edge.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Replaces the suffix list (a comma-separated list such as "cbp,swf,zip,txt,dat") with
// a copy of text. Written on the UI thread before any server thread reads it.
void SetCachedSuffixes(const std::u16string& text);

// Forgets the suffix list (at server shutdown). Without a list no file is listed.
void ClearCachedSuffixes();

// True when the extension of path (the text after its last '.') occurs anywhere in
// the suffix list text. A plain substring search: "wf" is listed by "swf", and an
// empty extension (a path ending in '.') by any list. A path without '.' is not.
bool IsCachedSuffix(const std::string& path);

// The check value a dictionary entry is compared with:
//   - empty path, or a path without '.': 0;
//   - with data and length > 0: CRC-32 (zlib) of the data when the extension is
//     listed, else length (low 32 bits);
//   - otherwise the file at path: CRC-32 of its contents read in 1024-byte blocks
//     (with descramble set, the first min(n, 256) bytes of the first block are passed
//     through ScrambleWords first, restoring a cache file's plain head), or its size
//     (low 32 bits) when not listed.
// A file that cannot be opened or read (or is not a regular file) has no check value:
// std::nullopt, which compares unequal to every dictionary value, so callers simply
// write `ComputeCheckValue(...) == expected`.
[[nodiscard]] std::optional<std::uint32_t> ComputeCheckValue(const std::string& path,
                                                             const void* data, std::size_t length,
                                                             bool descramble);
