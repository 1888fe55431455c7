/*
 * Converts the save path to UTF-8 and stores the body there as a cache file; an empty path stores
 * nothing.
 */
#include "http/ResponseFileWriter.h"

#include "cacheformat/CacheFile.h"
#include "orblib/string/TextConversion.h"

namespace launcher {

bool SaveScrambledBody(const std::u16string& savePath, std::vector<char>& body) {
    if (savePath.empty()) return false;
    return SaveCacheFile(orblib::string::Utf16ToUtf8Replacing(savePath), body.data(), body.size());
}

}  // namespace launcher
