/*
 * Three checks that share no state. A request name is split at each '/' and rejected on any empty
 * or ".." part. A path is compared part by part with a folder after both are normalised as text.
 * An address is matched against two schemes without regard to case.
 */
#include "fileserver/ResourceName.h"

#include "orblib/string/TextConversion.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace launcher {

bool IsConfinedResourceName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (!orblib::string::Utf8ToUtf16Strict(name)) return false;
    std::size_t start = 0;
    // The loop also visits the part after a final '/', so "a/" fails on its empty last part and
    // "a//b" on the one in the middle; "." parts are allowed.
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? name.size() : slash;
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
    namespace fs = std::filesystem;
    if (folder.empty() || path.empty()) return false;
    // Normalising is textual only and resolves no symbolic links, so "/c/x/../y" counts as "/c/y".
    const fs::path p = fs::path(std::string(path)).lexically_normal();
    const fs::path f = fs::path(std::string(folder)).lexically_normal();
    if (!p.is_absolute() || !f.is_absolute()) return false;
    auto pi = p.begin();
    for (const fs::path& part : f) {
        // A trailing separator normalises to an empty last element.
        if (part.empty()) continue;
        if (pi == p.end() || *pi != part) return false;
        ++pi;
    }
    return true;
}

bool IsWebAddress(std::string_view address) {
    const auto startsWith = [&](std::string_view scheme) {
        if (address.size() < scheme.size()) return false;
        return std::equal(scheme.begin(), scheme.end(), address.begin(), [](char want, char got) {
            return std::tolower(static_cast<unsigned char>(got)) == want;
        });
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace launcher
