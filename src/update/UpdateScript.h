#pragma once
// The script that puts a downloaded launcher in place of the running one after it has
// exited, and starts it.
#include <string>
#include <string_view>

namespace launcher {

// The file the script is written to, in the cache folder.
inline constexpr const char* kUpdateScriptName = "Launcher_update.sh";

struct UpdateScriptPaths {
    std::string downloadPath;    // the verified download, in the cache folder
    std::string cacheDir;        // the cache folder, ending in '/'
    std::string executableName;  // file name of the running executable
    std::string executablePath;  // full path of the running executable
};

// Quotes text for a POSIX shell: inside single quotes nothing is special, and a single
// quote itself is written as '\''. Any byte sequence (spaces, quotes, $, newlines) comes
// through as one word, unchanged.
std::string QuoteForShell(std::string_view text);

// The POSIX sh script, in four steps like the launcher's original batch script: wait
// until the process waitPid has ended (at most about ten seconds; no wait when waitPid
// is 0 or less), rename the download to the executable's name inside the cache folder,
// move it over the running executable, start the new executable. Every path is
// single-quoted, so no path can change what the script does. A step that fails does not
// stop the later ones: a failed move starts the old executable again.
std::string BuildUpdateShellScript(const UpdateScriptPaths& paths, long waitPid);

// The batch text of the Windows launcher (kept for reference and for tests): four lines
// ending in CR LF, with every backslash of lines 2 to 4 doubled.
std::string BuildUpdateBatchText(const UpdateScriptPaths& paths);

}  // namespace launcher
