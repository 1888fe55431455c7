#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    // label: part of the folder's name, to tell whose folder a leftover was.
    explicit TempFolder(const std::string& label = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return path_; }
    // A name inside the folder, as text (command lines, file APIs taking strings).
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for fixtures: the bytes of a file (empty when it cannot be
// read), and a file written with its parent folders made first.
std::string ReadWholeFile(const std::filesystem::path& path);
bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
