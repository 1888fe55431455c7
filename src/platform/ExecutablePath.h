#pragma once
// Where the running executable lies, from /proc/self/exe.
#include <filesystem>
#include <string>

namespace launcher {

// Full path of the running executable; empty when it cannot be read.
std::filesystem::path ExecutablePath();
// Its folder, without a trailing separator.
std::filesystem::path ExecutableDirectory();
// Its file name ("Launcher").
std::string ExecutableName();
// Its file name without the extension, when it has one.
std::string ExecutableBaseName();

}  // namespace launcher
