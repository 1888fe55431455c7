#pragma once
// Rules that keep a movie's requests inside the cache folder.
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

}  // namespace launcher
