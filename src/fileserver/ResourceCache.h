#pragma once
// The resource cache's process-wide operations: the suffix list that decides which
// files are checked by CRC-32, the check value itself and the whole-file writer.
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
std::optional<std::uint32_t> ComputeCheckValue(const std::string& path, const void* data,
                                               std::size_t length, bool descramble);

// The whole contents of the regular file at path; nullopt when it cannot be opened or
// read, or is not a regular file.
std::optional<std::string> LoadFile(const std::string& path);

// Writes length bytes to path, creating or replacing the file, unscrambled. The bytes
// go to a temporary file in the same folder that is flushed to disk and then renamed
// over path, so path holds either its old contents or all of the new ones, never a
// truncated file that would pass for complete. Missing folders are not created.
// False (and no temporary file left behind) when any step fails.
bool SaveFile(const std::string& path, const void* data, std::size_t length);

// SaveFile for files whose permissions matter: the file gets exactly mode (permission
// bits, umask not applied) before any byte is written, so a private key is never
// readable by others and an executable never lacks its run bit.
bool SaveFileWithMode(const std::string& path, const void* data, std::size_t length, unsigned mode);
