#pragma once
// The process-wide hash dictionary: resource name -> expected check value of
// the plain file. Loaded on the UI thread while the service thread may already
// answer a movie, so every access goes through a reader/writer lock.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace launcher {

using HashDictionaryMap = std::map<std::string, std::int32_t, std::less<>>;

// Adds the records of a dictionary file image (u8 name length, name bytes,
// int32 little-endian value; no header) to map. A name already present keeps
// its value; a record cut short by the end of the data ends the parse.
// Returns the number of records read.
std::size_t ParseHashDictionary(const std::uint8_t* data, std::size_t size, HashDictionaryMap& map);

// Adds records to the process-wide dictionary; names already present keep their
// value (a second load merges, earlier entries winning).
void MergeIntoHashDictionary(HashDictionaryMap records);
// Sets one entry, replacing any earlier value.
void SetHashDictionaryEntry(const std::string& name, std::int32_t value);
void ClearHashDictionary();
std::size_t HashDictionarySize();
// The value recorded for name, 0 when the name is absent.
std::int32_t LookupHashDictionary(std::string_view name);

}  // namespace launcher
