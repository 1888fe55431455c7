#include "game/FlashLauncherCall.h"

namespace launcher {

namespace {

// Leading decimal digits; 0 when there are none. Saturates instead of wrapping so a
// long run of digits can never land back inside the link range.
long long LeadingNumber(std::u16string_view text) {
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        if (value > 1'000'000'000LL) return value;
    }
    return value;
}

}  // namespace

FlashLauncherCall ParseFlashLauncherCall(std::u16string_view request, std::size_t linkCount) {
    const std::size_t open = request.find(u'"');
    if (open == std::u16string_view::npos) return {};
    const std::size_t close = request.find(u'"', open + 1);
    if (close == std::u16string_view::npos) return {};
    const std::u16string_view name = request.substr(open + 1, close - open - 1);
    // The names the movie may use are short; a longer one is no request of ours.
    if (name.size() > kMaxLauncherCallName) return {};

    if (name.size() > 1 && name.front() == u'!') {
        const long long n = LeadingNumber(name.substr(1));
        if (n >= 1 && static_cast<unsigned long long>(n) <= linkCount)
            return {FlashLauncherCall::Kind::kOpenLink, static_cast<int>(n)};
    }
    if (name == u"quit") return {FlashLauncherCall::Kind::kQuit, 0};
    if (name == u"minimal") return {FlashLauncherCall::Kind::kMinimize, 0};
    if (name == u"end") return {FlashLauncherCall::Kind::kEnd, 0};
    return {};
}

}  // namespace launcher
