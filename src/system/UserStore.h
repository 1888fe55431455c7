#pragma once
// The per-user key/value store standing in for the user's registry values: one INI
// file in the program's folder under the user's configuration home
// ($XDG_CONFIG_HOME/<program name>/store.ini). Sections play the part of keys; the
// file is rewritten whole on every change.
#include <filesystem>
#include <optional>
#include <string>

namespace launcher {

class CUserStore {
public:
    explicit CUserStore(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path File() const { return folder_ / "store.ini"; }

    // Makes the store's folder (opening the key, creating it when missing); false
    // when it cannot be made.
    bool Open() const;
    std::optional<std::string> Read(const std::string& section, const std::string& name) const;
    // False when the file cannot be written (the old one then stays as it was).
    bool Write(const std::string& section, const std::string& name, const std::string& value);
    // True when the value is gone afterwards (also when it never existed).
    bool Remove(const std::string& section, const std::string& name);

private:
    std::filesystem::path folder_;
};

}  // namespace launcher
