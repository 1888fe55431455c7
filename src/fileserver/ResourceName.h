#pragma once
// Rules that keep a movie's requests inside the cache folder, and the UTF-8
// handling of the texts it sends.
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// A requested name may only address a file below the session's local root:
// relative, '/'-separated, no empty or ".." component, no backslash, no
// zero byte, valid UTF-8.
bool IsConfinedResourceName(std::string_view name);

// True when path (absolute) names folder itself or something below it, after
// resolving "." and ".." lexically. Both are '/'-separated; an empty folder
// contains nothing.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// True when address starts with "http://" or "https://" (scheme in any case):
// only those may serve a movie's resources, whatever else libcurl can reach.
bool IsWebAddress(std::string_view address);

// Strict UTF-8 to UTF-16; nothing for malformed input (overlong forms,
// surrogates, truncated sequences).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace launcher
