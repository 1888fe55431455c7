// Any byte string as a dictionary file: the parser must stay inside the data and
// keep the first value of every name.
#include "fileserver/HashDictionary.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    launcher::HashDictionaryMap map;
    const std::size_t records = launcher::ParseHashDictionary(data, size, map);
    if (map.size() > records) std::abort();
    // A second parse of the same data changes nothing.
    launcher::HashDictionaryMap again = map;
    launcher::ParseHashDictionary(data, size, again);
    if (again != map) std::abort();
    return 0;
}
