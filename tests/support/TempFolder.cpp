/*
 * Creates and removes the per-test temporary folder, and reads and writes whole files in binary
 * mode.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder(const std::string& label) {
    // mkdtemp picks a name no other process (parallel ctest runs) holds.
    std::string pattern = (std::filesystem::temp_directory_path() / (label + "-XXXXXX")).string();
    // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code error;
    // A failure to create the folders is ignored here and shows up as the stream failing.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only if the write and the flush both succeeded.
    return static_cast<bool>(out.flush());
}

}  // namespace testsupport
