#pragma once
// The self-update's small decisions, as plain functions: the server addresses, the
// version compare and the name a downloaded executable is stored under.
#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

struct LauncherVersion {
    long long major = 0;
    long long minor = 0;
};

// Numbers separated by '.'; only the first two count. Each is read like atoi: leading
// blanks and a sign allowed, digits up to the first other character ("01" is 1,
// "7abc" is 7), nothing readable is 0; a missing number is 0. Values beyond the range
// saturate instead of overflowing.
LauncherVersion ParseVersion(std::string_view text);

// True when remote's major is above local's, or the majors are equal and remote's minor
// is above local's. Further numbers are ignored.
bool IsNewerVersion(std::string_view local, std::string_view remote);

// "http://" (left out when server already begins with it, in any case), server, ":",
// the port in decimal, path. An empty server gives an empty address.
std::string BuildUrl(std::string_view server, int port, std::string_view path);

// The download's file name: the tick count in decimal followed by the last component of
// exeUrl (the text after its last '/' or '\').
std::string DownloadFileName(std::uint64_t tickCount, std::string_view exeUrl);

}  // namespace launcher
