/*
 * Writes one record as a length byte, the name, then the value's four bytes lowest first, the
 * layout ParseHashDictionary reads back.
 */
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

}  // namespace launcher
