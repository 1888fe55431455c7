/*
 * Keeps single string values in one INI file. Every Read, Write and Remove loads the whole file
 * again, and each change saves it back whole through WriteFileWhole with owner-only read and write
 * permission. Apart from the folder, nothing is kept between calls.
 */
#include "system/UserStore.h"

#include <SimpleIni.h>

#include "system/AtomicFile.h"

namespace launcher {

namespace {

bool Load(const std::filesystem::path& file, CSimpleIniA& ini) {
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    std::error_code error;
    // A store file that does not exist yet reads as empty instead of failing.
    if (!std::filesystem::exists(file, error)) return true;
    return ini.LoadFile(file.c_str()) >= 0;
}

bool Save(const std::filesystem::path& file, const CSimpleIniA& ini) {
    std::string text;
    if (ini.Save(text) < 0) return false;
    return WriteFileWhole(file, text,
                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace

CUserStore::CUserStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool CUserStore::Open() const {
    std::error_code error;
    // Errors from create_directories are ignored, because the is_directory check decides; a folder
    // that already exists still succeeds.
    std::filesystem::create_directories(folder_, error);
    return std::filesystem::is_directory(folder_, error);
}

std::optional<std::string> CUserStore::Read(const std::string& section,
                                            const std::string& name) const {
    CSimpleIniA ini;
    if (!Load(File(), ini)) return std::nullopt;
    const char* value = ini.GetValue(section.c_str(), name.c_str(), nullptr);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool CUserStore::Write(const std::string& section, const std::string& name,
                       const std::string& value) {
    if (!Open()) return false;
    CSimpleIniA ini;
    // An unreadable file is replaced rather than keeping the store stuck forever.
    if (!Load(File(), ini)) ini.Reset();
    if (ini.SetValue(section.c_str(), name.c_str(), value.c_str()) < 0) return false;
    return Save(File(), ini);
}

bool CUserStore::Remove(const std::string& section, const std::string& name) {
    CSimpleIniA ini;
    // Unlike Write, which replaces an unreadable file, Remove fails when the file cannot be
    // loaded.
    if (!Load(File(), ini)) return false;
    if (!ini.GetValue(section.c_str(), name.c_str(), nullptr)) return true;
    ini.Delete(section.c_str(), name.c_str(), true);
    return Save(File(), ini);
}

}  // namespace launcher
