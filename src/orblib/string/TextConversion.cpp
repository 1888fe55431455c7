/*
 * Converts between UTF-16 and UTF-8 by decoding each input into code points and re-encoding them
 * through two local appenders. On the UTF-16 side, a high surrogate pairs only with a low
 * surrogate right after it, and every lone surrogate becomes U+FFFD. Both UTF-8 entry points share
 * one decoder. It either puts U+FFFD in place of each bad sequence or, in strict mode, gives up at
 * the first one.
 */
#include "orblib/string/TextConversion.h"

#include <cstdint>

namespace orblib::string {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects c to be at most 0x10FFFF, and the range picks 1 to 4 bytes; for example U+20AC gives E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Expects a valid scalar value; for example U+1F600 minus 0x10000 is 0xF600, which splits into
// D800+0x3D and DC00+0x200, giving D83D DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace

std::string Utf16ToUtf8Replacing(std::u16string_view text) {
    std::string out;
    // Each UTF-16 unit yields at most three bytes, and a surrogate pair yields four bytes for its
    // two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

namespace {

// Decodes text into out; an invalid sequence becomes U+FFFD, or ends the decode with
// false when strict.
bool DecodeUtf8(std::string_view text, std::u16string& out, bool strict) {
    // UTF-8 never has fewer bytes than the UTF-16 units it decodes to, so this reserve is enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        int extra;
        char32_t c;
        char32_t minimum;
        // The lead byte gives the payload bits, the number of continuation bytes and the smallest
        // value that form may encode, so overlong forms can be rejected.
        if (b < 0x80) {
            c = b, extra = 0, minimum = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F, extra = 1, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F, extra = 2, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07, extra = 3, minimum = 0x10000;
        } else {
            // Reached for a stray continuation byte or a lead byte of 0xF8 or above.
            if (strict) return false;
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        // Stops at the end of the text or at the first byte that is not 10xxxxxx; j then counts
        // the lead byte plus the continuations taken.
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= text.size() || (static_cast<uint8_t>(text[i + j]) & 0xC0) != 0x80) break;
            c = (c << 6) | (static_cast<uint8_t>(text[i + j]) & 0x3F);
        }
        // For example, C0 80 decodes to 0, which is below its minimum of 0x80, and ED A0 80
        // decodes to 0xD800, a surrogate; both are rejected.
        if (j <= static_cast<size_t>(extra) || c < minimum || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            if (strict) return false;
            AppendUtf16(out, kReplacement);
            // Skips only the bytes taken, so a truncated sequence costs one U+FFFD and the byte
            // that broke it is decoded afresh.
            i += j;
            continue;
        }
        AppendUtf16(out, c);
        i += j;
    }
    return true;
}

}  // namespace

std::u16string Utf8ToUtf16Replacing(std::string_view text) {
    std::u16string out;
    // In non-strict mode the decoder always returns true, so the result needs no check.
    DecodeUtf8(text, out, false);
    return out;
}

std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text) {
    std::u16string out;
    // Partial output is dropped: strict callers get all of the text or nothing.
    if (!DecodeUtf8(text, out, true)) return std::nullopt;
    return out;
}

}  // namespace orblib::string
