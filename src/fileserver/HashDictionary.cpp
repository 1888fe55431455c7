/*
 * Parses dictionary images into a map and keeps one process-wide map behind a shared mutex.
 * Writers take the mutex exclusively, while lookups and size queries share it.
 */
#include "fileserver/HashDictionary.h"

#include <mutex>
#include <shared_mutex>

namespace launcher {

std::size_t ParseHashDictionary(const std::uint8_t* data, std::size_t size,
                                HashDictionaryMap& map) {
    std::size_t offset = 0;
    std::size_t records = 0;
    while (offset < size) {
        const std::size_t nameLength = data[offset];
        // Example: a length byte of 3 needs 8 bytes from offset (the length byte, 3 name bytes and
        // 4 value bytes). Fewer left ends the parse, with earlier records kept.
        if (size - offset < 1 + nameLength + 4) break;
        const auto* name = reinterpret_cast<const char*>(data + offset + 1);
        const std::uint8_t* v = data + offset + 1 + nameLength;
        // The bytes are assembled lowest first, so the value is the same on any host.
        const auto value = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(v[0]) | (static_cast<std::uint32_t>(v[1]) << 8) |
            (static_cast<std::uint32_t>(v[2]) << 16) | (static_cast<std::uint32_t>(v[3]) << 24));
        map.try_emplace(std::string(name, nameLength), value);
        offset += 1 + nameLength + 4;
        ++records;
    }
    return records;
}

namespace {

struct GuardedDictionary {
    std::shared_mutex mutex;
    HashDictionaryMap map;
};

GuardedDictionary& Global() {
    static GuardedDictionary dictionary;
    return dictionary;
}

}  // namespace

void MergeIntoHashDictionary(HashDictionaryMap records) {
    auto& global = Global();
    std::unique_lock lock(global.mutex);
    // std::map::merge moves only names not already present; duplicates stay behind in records and
    // are discarded with it.
    global.map.merge(records);
}

void SetHashDictionaryEntry(const std::string& name, std::int32_t value) {
    auto& global = Global();
    std::unique_lock lock(global.mutex);
    global.map[name] = value;
}

void ClearHashDictionary() {
    auto& global = Global();
    std::unique_lock lock(global.mutex);
    global.map.clear();
}

std::size_t HashDictionarySize() {
    auto& global = Global();
    std::shared_lock lock(global.mutex);
    return global.map.size();
}

std::int32_t LookupHashDictionary(std::string_view name) {
    auto& global = Global();
    std::shared_lock lock(global.mutex);
    const auto it = global.map.find(name);
    // A stored 0 cannot be told apart from an absent name.
    return it == global.map.end() ? 0 : it->second;
}

}  // namespace launcher
