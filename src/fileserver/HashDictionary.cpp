#include "fileserver/HashDictionary.h"

namespace launcher {

std::size_t ParseHashDictionary(const std::uint8_t* data, std::size_t size,
                                HashDictionaryMap& map) {
    std::size_t offset = 0;
    std::size_t records = 0;
    while (offset < size) {
        const std::size_t nameLength = data[offset];
        if (size - offset < 1 + nameLength + 4) break;
        const auto* name = reinterpret_cast<const char*>(data + offset + 1);
        const std::uint8_t* v = data + offset + 1 + nameLength;
        const auto value = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(v[0]) | (static_cast<std::uint32_t>(v[1]) << 8) |
            (static_cast<std::uint32_t>(v[2]) << 16) | (static_cast<std::uint32_t>(v[3]) << 24));
        map.try_emplace(std::string(name, nameLength), value);
        offset += 1 + nameLength + 4;
        ++records;
    }
    return records;
}

HashDictionaryMap& GlobalHashDictionary() {
    static HashDictionaryMap dictionary;
    return dictionary;
}

std::int32_t LookupHashDictionary(std::string_view name) {
    const auto& dictionary = GlobalHashDictionary();
    const auto it = dictionary.find(name);
    return it == dictionary.end() ? 0 : it->second;
}

}  // namespace launcher
