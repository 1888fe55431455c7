#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orblib::string {

// The one family of UTF-8 / UTF-16 converters. Narrow text is UTF-8 on this platform
// (it stands in for the system ANSI code page). The name says what becomes of input
// that is not valid: Replacing turns it into U+FFFD, as the system converters do, and
// never fails; Strict gives nothing, for text whose validity is itself checked (a
// movie's file names and folders).
//
// Invalid UTF-8 is a truncated or overlong sequence, an encoded surrogate or a value
// above U+10FFFF; invalid UTF-16 is a lone surrogate.
std::string Utf16ToUtf8Replacing(std::u16string_view text);
std::u16string Utf8ToUtf16Replacing(std::string_view text);
std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text);

}  // namespace orblib::string
