/*
 * Each query reads the /proc/self/exe link afresh; if the read fails, the path is empty, and so
 * are the folder, name and stem.
 */
#include "platform/ExecutablePath.h"

#include <system_error>

namespace launcher {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    // The error_code overload reports failure without throwing.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path ExecutableDirectory() { return ExecutablePath().parent_path(); }

std::string ExecutableName() { return ExecutablePath().filename().string(); }

std::string ExecutableBaseName() { return ExecutablePath().stem().string(); }

}  // namespace launcher
