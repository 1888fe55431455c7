#pragma once
// What a call out of the launcher movie asks for. The request is the control's
// invocation text, but only the name between its first two double quotes matters,
// so it is read as plain text, not as XML.
#include <cstddef>
#include <string_view>

namespace launcher {

struct FlashLauncherCall {
    enum class Kind { kNothing, kOpenLink, kQuit, kMinimize, kEnd };
    Kind kind = Kind::kNothing;
    int link = 0;  // 1-based link number for kOpenLink

    bool operator==(const FlashLauncherCall&) const = default;
};

// Longest name taken from a request; a longer one asks for nothing.
inline constexpr std::size_t kMaxLauncherCallName = 63;

// "!N" opens link N when 1 <= N <= linkCount (N from the leading digits, none giving
// 0); "quit", "minimal" and "end" match exactly, letter case included.
FlashLauncherCall ParseFlashLauncherCall(std::u16string_view request, std::size_t linkCount);

}  // namespace launcher
