#pragma once
// Path helpers shared by start-up (cache folder), the launcher and the update step.
// Wide paths are UTF-16; the file system sees them as UTF-8.
#include <cstddef>
#include <string_view>

// True when the path names anything the file system knows (file, folder, device).
bool FileExists(std::u16string_view path);

// Creates every missing folder of the path and returns true when all of them exist
// afterwards. The path is split at "/" and "\" and rebuilt with "/". An absolute path
// keeps its root (the drive root of this platform); empty components are skipped; a
// component ending in ":" (a drive name) is neither examined nor created. An existing
// component that is not a folder fails, and so does a rebuilt path longer than
// kMaxDirectoryPath characters (checked before anything is created).
inline constexpr std::size_t kMaxDirectoryPath = 4095;
bool MakeDirectoryPath(std::u16string_view path);

// Returns the number of characters before the last "/" or "\" of the path (0 when
// there is none or it is the first character) and copies at most size - 1 of them,
// followed by a terminating zero, into the buffer (nothing when size is 0).
std::size_t ParentDirectory(std::u16string_view path, char16_t* buffer, std::size_t size);
