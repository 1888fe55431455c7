#pragma once
// Files other programs read (desktop entries, the autostart entry, settings) are
// replaced whole: the new text goes to a temporary file beside the target, which is
// then renamed over it, so a reader never sees half a file and a failed write leaves
// the old one intact.
#include <filesystem>
#include <string_view>

namespace launcher {

// Writes content to path through a temporary file and a rename; the file gets the
// permissions given. False (and no temporary file left behind) on any failure.
bool WriteFileWhole(const std::filesystem::path& path, std::string_view content,
                    std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);

}  // namespace launcher
