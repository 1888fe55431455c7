/*
 * Derives the browser emulation value from the engine's version text and stores it in the user
 * store under the program's file name. SetBrowserEmulation cuts the text to 49 bytes, takes its
 * leading number, maps it with BrowserEmulationValue, then opens and writes the store. It shows a
 * message for each failure and returns what the caller should do next.
 */
#include "system/BrowserEmulation.h"

#include "configuration/MessageBox.h"
#include "system/UserStore.h"

namespace launcher {

namespace {
// The version is read into a buffer of 50 bytes, its terminator included.
constexpr size_t kVersionBytes = 49;
}  // namespace

std::optional<std::uint32_t> BrowserEmulationValue(int majorVersion) {
    if (majorVersion <= 7) return std::nullopt;
    if (majorVersion == 8) return 8000;
    if (majorVersion == 9) return 9000;
    if (majorVersion == 10) return 10000;
    return 10001;
}

int LeadingVersionNumber(std::string_view version) {
    size_t i = 0;
    while (i < version.size() && (version[i] == ' ' || version[i] == '\t')) ++i;
    long long number = 0;
    for (; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i) {
        number = number * 10 + (version[i] - '0');
        // Stops a little above one million, so the cast to int cannot overflow.
        if (number > 1000000) break;  // no engine has such a version; keep it in range
    }
    return static_cast<int>(number);
}

EmulationResult SetBrowserEmulation(const std::string& exeFileName,
                                    const std::optional<std::string>& engineVersion,
                                    const IntegrationPaths& paths) {
    // A missing version shows the message but goes on with empty text, which gives 0 and so
    // kNothingToWrite.
    if (!engineVersion) ShowMessageBox("无法判断IE版本信息", "Error");
    const std::string version =
        engineVersion ? engineVersion->substr(0, kVersionBytes) : std::string();
    const auto value = BrowserEmulationValue(LeadingVersionNumber(version));
    if (!value) return EmulationResult::kNothingToWrite;

    CUserStore store(paths.StoreFolder());
    if (!store.Open()) {
        ShowMessageBox("Failed to open registry!", "Error");
        return EmulationResult::kEndProcess;
    }
    // The value is stored as decimal text, for example "10001".
    if (!store.Write(kEmulationSection, exeFileName, std::to_string(*value))) {
        ShowMessageBox("Write the registry failed!", "Error");
        return EmulationResult::kEndProcess;
    }
    return EmulationResult::kWritten;
}

}  // namespace launcher
