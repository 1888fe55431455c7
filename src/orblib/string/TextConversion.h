#pragma once

#include <string>
#include <string_view>

namespace orblib::string {

// Narrow text is UTF-8 on this platform (it stands in for the system ANSI code page).
// Invalid sequences become U+FFFD, as the system converters do.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace orblib::string
