#pragma once
// A read-only view of a whole file that stays valid while the object lives, even when
// the file is renamed or replaced meanwhile (the view keeps the old contents).
#include <cstdint>
#include <span>
#include <string>

namespace launcher {

class FileMapping {
public:
    enum class Result { Ok, OpenFailed, MapFailed };

    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Maps the file; an empty file cannot be mapped (MapFailed).
    Result Open(const std::string& path);
    void Close();

    std::span<const uint8_t> Bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace launcher
