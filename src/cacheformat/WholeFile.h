#pragma once
// Whole-file reads and writes. A file that is written is written whole or not at all, so
// a reader never takes a cut-off file for a complete one.
//
// Paths are UTF-8 byte strings with '/' separators (the native form here); the callers
// convert names once, at the edge.
#include <cstddef>
#include <optional>
#include <string>

// The whole contents of the regular file at path; nullopt when it cannot be opened or
// read, or is not a regular file.
[[nodiscard]] std::optional<std::string> LoadFile(const std::string& path);

// Writes length bytes to path, creating or replacing the file, unscrambled. The bytes
// go to a temporary file in the same folder that is flushed to disk and then renamed
// over path, so path holds either its old contents or all of the new ones, never a
// truncated file that would pass for complete. Missing folders are not created.
// False (and no temporary file left behind) when any step fails.
[[nodiscard]] bool SaveFile(const std::string& path, const void* data, std::size_t length);

// SaveFile for files whose permissions matter: the file gets exactly mode (permission
// bits, umask not applied) before any byte is written, so a private key is never
// readable by others and an executable never lacks its run bit.
[[nodiscard]] bool SaveFileWithMode(const std::string& path, const void* data, std::size_t length,
                                    unsigned mode);
