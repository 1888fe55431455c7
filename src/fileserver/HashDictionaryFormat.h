#pragma once
// The hash dictionary file: records up to the end of the file, each
//   u8 name length n | n name bytes (UTF-8, '/'-separated, relative) | int32 LE value
// with no header, count or filler. The launcher loads it; the operator tool writes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

struct HashDictionaryRecord {
    std::string name;
    std::int32_t value = 0;
};

// Appends one record to out. False (out unchanged) when the name is longer than the
// 255 bytes its length byte can describe.
bool AppendHashDictionaryRecord(std::string& out, std::string_view name, std::int32_t value);

struct DecodedHashDictionary {
    // In file order, duplicates included: the loader keeps the first of a name.
    std::vector<HashDictionaryRecord> records;
    // Bytes taken by whole records; below the size when the last record did not fit
    // (the rest is ignored, as the loader does).
    std::size_t consumed = 0;
};

DecodedHashDictionary DecodeHashDictionary(const void* data, std::size_t size);

}  // namespace launcher
