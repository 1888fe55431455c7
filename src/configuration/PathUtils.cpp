/*
 * Converts UTF-16 paths to UTF-8 for POSIX stat and mkdir. MakeDirectoryPath splits the path with
 * SplitComponents and checks the rebuilt length first. It then walks each prefix from the root and
 * uses KindOf to keep existing folders, stop at anything that is not a folder, and create missing
 * ones.
 */
#include "configuration/PathUtils.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "configuration/TextConvert.h"
#include "orblib/string/TextConversion.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Splits at every run of '/' or '\' and never yields an empty component: "//a\b/" gives "a" and
// "b".
std::vector<std::u16string_view> SplitComponents(std::u16string_view path) {
    std::vector<std::u16string_view> components;
    size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && IsSeparator(path[pos])) ++pos;
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end > pos) components.push_back(path.substr(pos, end - pos));
        pos = end;
    }
    return components;
}

enum class Kind { Missing, Directory, Other };

Kind KindOf(const std::string& path) {
    struct stat info {};
    // Any stat failure counts as Missing, so the caller tries mkdir and fails there if the path
    // cannot be used.
    if (::stat(path.c_str(), &info) != 0) return Kind::Missing;
    return S_ISDIR(info.st_mode) ? Kind::Directory : Kind::Other;
}

}  // namespace

bool FileExists(std::u16string_view path) {
    struct stat info {};
    return !path.empty() && ::stat(orblib::string::Utf16ToUtf8Replacing(path).c_str(), &info) == 0;
}

bool MakeDirectoryPath(std::u16string_view path) {
    const auto components = SplitComponents(path);
    // Paths here are absolute from the root rather than from a drive letter; dropping
    // the leading separator would make them relative to the working folder.
    const std::u16string root = !path.empty() && IsSeparator(path.front()) ? u"/" : u"";

    size_t total = root.size();
    // Counts the rebuilt length: root "/" with "a" and "bc" gives 1 + 1 + 3 = 5, the length of
    // "/a/bc".
    for (size_t i = 0; i < components.size(); ++i) total += components[i].size() + (i > 0);
    if (total > kMaxDirectoryPath) return false;

    std::u16string rebuilt = root;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) rebuilt += u'/';
        rebuilt += components[i];
        // back() is valid because components are never empty; for "C:\x" the prefix "C:" is
        // skipped and only "C:/x" is examined.
        if (components[i].back() == u':') continue;

        const std::string narrow = orblib::string::Utf16ToUtf8Replacing(rebuilt);
        switch (KindOf(narrow)) {
            case Kind::Directory:
                continue;
            case Kind::Other:
                return false;
            case Kind::Missing:
                // Another process may create the same folder at the same moment.
                if (::mkdir(narrow.c_str(), 0755) != 0 &&
                    !(errno == EEXIST && KindOf(narrow) == Kind::Directory)) {
                    return false;
                }
        }
    }
    return true;
}

// For "a/b/c.txt" the count is 3; with size 2 only "a" is copied, but 3 is still returned, so a
// result of size or more shows truncation.
std::size_t ParentDirectory(std::u16string_view path, char16_t* buffer, std::size_t size) {
    const size_t last = path.find_last_of(u"/\\");
    const size_t count = last == std::u16string_view::npos ? 0 : last;
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min(count, size - 1);
        std::copy_n(path.data(), copied, buffer);
        buffer[copied] = u'\0';
    }
    return count;
}
