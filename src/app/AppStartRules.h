#pragma once
// Start-up decisions of the application as plain functions: which window runs, where
// the cache folder goes, how the content address is normalised.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

enum class StartWindow { kGame, kFlashLauncher, kLauncher };

struct StartChoice {
    StartWindow window = StartWindow::kLauncher;
    std::string gameAddress;  // only for kGame
};

// A command-line word that is a switch rather than a file argument: "-x", or "/x" with
// no further "/" (so "/autorun" is a switch while an absolute path is a file).
bool IsCommandLineSwitch(std::string_view argument);

// The first file argument of the command line (arguments without the program name),
// or empty.
std::string FirstFileArgument(const std::vector<std::string>& arguments);

// firstUrl of two or more characters is the game address; exactly one character takes
// the first file argument of the command line; empty never looks at the command line.
// A game address wins over the movie launcher, which wins over the skinned launcher.
StartChoice ChooseStartWindow(std::string_view firstUrl, const std::vector<std::string>& arguments,
                              bool playSwf);

// The game header configured in the package behind the executable, read quietly
// (start-up reads the package again and reports its faults); empty when it cannot be
// read. Used before the application object exists.
std::string PackagedGameHeader(const std::filesystem::path& executable);

// Any command-line argument at all starts the launcher in the notification area.
bool StartedWithArgument(const std::vector<std::string>& arguments);

// The cache folder: the executable's folder (or the home folder when the executable
// lies directly on the desktop, so the desktop stays clean), then spid, then "/".
// Folders compare without regard to letter case.
std::u16string CacheDirectoryFor(const std::filesystem::path& executableDirectory,
                                 const std::filesystem::path& desktopDirectory,
                                 const std::filesystem::path& homeDirectory, std::string_view spid);

// The same, but an executable folder that cannot be written (an installed package
// under /opt) gives way to the user's cache folder: userCacheDirectory, then spid, "/".
std::u16string CacheDirectoryFor(const std::filesystem::path& executableDirectory,
                                 const std::filesystem::path& desktopDirectory,
                                 const std::filesystem::path& homeDirectory, std::string_view spid,
                                 bool executableDirectoryWritable,
                                 const std::filesystem::path& userCacheDirectory);

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else
// HOME/.cache.
std::filesystem::path UserCacheDirectory(std::string_view xdgCacheHome,
                                         const std::filesystem::path& homeDirectory);

// The content base address ending in "/", or nothing when the text is too short to be
// an address (one character or less). At most 259 bytes of the text are taken.
std::optional<std::string> NormaliseCdnAddress(std::string_view text);

}  // namespace launcher
