#pragma once
// The embedded browser's emulation level, remembered in the per-user store under the
// program's file name, from the engine's major version.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/IntegrationPaths.h"

namespace launcher {

inline constexpr const char* kEmulationSection = "FEATURE_BROWSER_EMULATION";

// The value for a major version: 8 → 8000, 9 → 9000, 10 → 10000, above → 10001;
// 7 or less → nothing.
std::optional<std::uint32_t> BrowserEmulationValue(int majorVersion);

// The integer at the start of a version text ("9.11.9600" → 9); 0 when there is none.
int LeadingVersionNumber(std::string_view version);

enum class EmulationResult {
    kWritten,
    kNothingToWrite,  // version 7 or less, or unknown (after its message)
    kEndProcess,      // the store failed; the message was shown; end with exit code -1
};

// engineVersion is the browser engine's version text; nullopt when it cannot be
// determined ("无法判断IE版本信息" is shown and start-up goes on).
EmulationResult SetBrowserEmulation(const std::string& exeFileName,
                                    const std::optional<std::string>& engineVersion,
                                    const IntegrationPaths& paths);

}  // namespace launcher
