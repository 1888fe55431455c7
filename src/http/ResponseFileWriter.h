#pragma once
// Storing a fetched body in the cache from the disk writer.
#include <string>
#include <vector>

namespace launcher {

// Stores body at savePath as a cache file (SaveCacheFile: head scrambled in place,
// folders made, whole or not at all). The path is converted with the replacing
// converter, so a path that is not valid UTF-16 is still stored rather than thrown on
// the writer thread. Returns false when nothing could be stored.
[[nodiscard]] bool SaveScrambledBody(const std::u16string& savePath, std::vector<char>& body);

}  // namespace launcher
