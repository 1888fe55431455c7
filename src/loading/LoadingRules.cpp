/*
 * Pure string rules for the loading steps: the game address with the resource server's port, the
 * tip text for set-up and for each step's answer, the two check values of the hash key file, and
 * joined content addresses. StepTip hands its success tip to FormatStepNumber instead of printf.
 * ParseHashKeyText reads its numbers with the local digit readers, which wrap rather than fail on
 * long input. No function keeps state, so they may be called in any order.
 */
#include "loading/LoadingRules.h"

namespace launcher {

std::string AppendPortParameters(std::string address, int port) {
    address += address.find('?') != std::string::npos ? "&connectPort=" : "?connectPort=";
    address += std::to_string(port);
    address += "&clientversionz=2";
    return address;
}

std::optional<std::string> IndexTip(const std::vector<std::string>& tips, std::size_t index) {
    // Skin tip lists may be short, so an index past the end means no tip rather than a read beyond
    // the vector.
    if (index >= tips.size()) return std::nullopt;
    return tips[index];
}

std::optional<std::string> StepTip(const std::vector<std::string>& tips, int step, bool ok,
                                   std::string_view url) {
    if (ok) {
        // Success needs tip 1, so fewer than two entries give no tip; e.g. "Step %d done" with
        // step 3 gives "Step 3 done".
        if (tips.size() < 2) return std::nullopt;
        return FormatStepNumber(tips[1], step);
    }
    if (tips.size() < 3) return std::nullopt;
    // Failure needs tip 2, and the failed request's address is appended to it as it is.
    return tips[2] + std::string(url);
}

std::string FormatStepNumber(std::string_view format, int value) {
    std::string out;
    out.reserve(format.size() + 8);
    bool replaced = false;
    // One pass copying characters: a trailing '%', or a '%' followed by anything but '%' or the
    // first 'd', is copied unchanged. Example: "%d%% of %d" with 7 gives "7% of %d".
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                // Skipping the second '%' keeps it from starting another sequence.
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && !replaced) {
                out += std::to_string(value);
                replaced = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits from text[pos] on, wrapping modulo 2^64 like the unsigned
// arithmetic it stands for; only the low 32 bits are ever used.
std::uint64_t ReadDigits(std::string_view text, std::size_t pos) {
    std::uint64_t value = 0;
    // Stops at the first non-digit or the end; an empty run yields 0.
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        value = value * 10 + static_cast<unsigned>(text[pos] - '0');
    return value;
}

// Skips spaces, tabs, CR and LF, takes at most one sign, then the digits; text with no digits
// reads as 0.
std::uint64_t ReadSignedNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::uint64_t magnitude = ReadDigits(text, pos);
    // Negation in unsigned two's complement: "-1" gives 2^64-1, whose low 32 bits, the only part
    // the caller keeps, are 0xFFFFFFFF.
    return negative ? ~magnitude + 1 : magnitude;
}

}  // namespace

std::optional<HashKeyValues> ParseHashKeyText(std::string_view text) {
    // The first space separates F from D; a space at position 0 leaves F empty, which reads as 0.
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // Starting on the space itself lets the loop skip it and any spaces after it; e.g. "12  345"
    // gives after = 4, F = 12 and D = 345.
    std::size_t after = space;
    while (after < text.size() && text[after] == ' ') ++after;
    // Text with only spaces after the first space has no D and is rejected as a whole.
    if (after >= text.size()) return std::nullopt;
    HashKeyValues values;
    values.frame = static_cast<std::uint32_t>(ReadSignedNumber(text.substr(0, space)));
    // D stops at its first non-digit, so "12 34x" gives 34 and "12 x" gives 0.
    values.dictionary = static_cast<std::uint32_t>(ReadDigits(text, after));
    return values;
}

std::string JoinAddress(std::string_view base, std::string_view name) {
    std::string out(base);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace launcher
