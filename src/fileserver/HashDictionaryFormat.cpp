#include "fileserver/HashDictionaryFormat.h"

namespace launcher {

bool AppendHashDictionaryRecord(std::string& out, std::string_view name, std::int32_t value) {
    if (name.size() > 255) return false;
    const auto bits = static_cast<std::uint32_t>(value);
    out += static_cast<char>(name.size());
    out.append(name);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
    return true;
}

DecodedHashDictionary DecodeHashDictionary(const void* data, std::size_t size) {
    DecodedHashDictionary result;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t offset = 0;
    while (bytes != nullptr && offset < size) {
        const std::size_t nameLength = bytes[offset];
        if (size - offset < 1 + nameLength + 4) break;
        const unsigned char* value = bytes + offset + 1 + nameLength;
        const std::uint32_t bits = static_cast<std::uint32_t>(value[0]) | static_cast<std::uint32_t>(value[1]) << 8 |
                                   static_cast<std::uint32_t>(value[2]) << 16 |
                                   static_cast<std::uint32_t>(value[3]) << 24;
        result.records.push_back(
            {std::string(reinterpret_cast<const char*>(bytes + offset + 1), nameLength), static_cast<std::int32_t>(bits)});
        offset += 1 + nameLength + 4;
    }
    result.consumed = offset;
    return result;
}

}  // namespace launcher
