#pragma once
// The loading dialog's small decisions, kept apart from any window: the game address
// with the resource server's port, the tip line of each step, the hash key file and
// the content addresses built from the game parameters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

inline constexpr int kLoadingStepCount = 4;
inline constexpr int kLoadingProgressUpper = 1000;
inline constexpr int kLoadingProgressStep = kLoadingProgressUpper / kLoadingStepCount;

// The address with "connectPort=<port>" joined by "&" when it already has a query
// ("?"), else by "?", followed by "&clientversionz=2".
std::string AppendPortParameters(std::string address, int port);

// The tip of a plain index (set-up): that tip, or nothing when the list is shorter.
std::optional<std::string> IndexTip(const std::vector<std::string>& tips, std::size_t index);

// The tip after the answer of a step: tip 1 with its "%d" replaced by the step when
// ok, tip 2 followed by the request address when not; nothing when the list lacks
// the tip it needs (the tip then stays unchanged).
std::optional<std::string> StepTip(const std::vector<std::string>& tips, int step, bool ok,
                                   std::string_view url);

// Replaces the first "%d" of format with value and "%%" with "%", nothing else: the
// format comes from the skin package, so it is never handed to printf, where a stray
// "%s" would read memory that is not there.
std::string FormatStepNumber(std::string_view format, int value);

// The expected check values of the hash key file "F D": frame and dictionary, each
// cut to its low 32 bits.
struct HashKeyValues {
    std::uint32_t frame = 0;
    std::uint32_t dictionary = 0;
};

// F is the text before the first space read as a signed decimal 64-bit number
// (leading blanks and a sign allowed, reading stops at the first other character);
// D is the run of digits after the spaces. Nothing for text without a space or
// with nothing after the spaces.
std::optional<HashKeyValues> ParseHashKeyText(std::string_view text);

// base followed by "/" unless it already ends in "/", followed by name.
std::string JoinAddress(std::string_view base, std::string_view name);

}  // namespace launcher
