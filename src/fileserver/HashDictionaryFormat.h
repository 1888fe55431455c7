#pragma once
// The hash dictionary file: records up to the end of the file, each
//   u8 name length n | n name bytes (UTF-8, '/'-separated, relative) | int32 LE value
// with no header, count or filler. The operator tool writes it; the launcher reads it
// with ParseHashDictionary (fileserver/HashDictionary.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

// Appends one record to out. False (out unchanged) when the name is longer than the
// 255 bytes its length byte can describe.
[[nodiscard]] bool AppendHashDictionaryRecord(std::string& out, std::string_view name,
                                              std::int32_t value);

}  // namespace launcher
