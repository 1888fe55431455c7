// The engine-files resource target needs one source of its own; the files themselves
// are compiled in as resources (see CMakeLists.txt) and found through RuffleFiles.
#include "platform/movie/RuffleFiles.h"

namespace launcher {

bool CarriesBuiltInRuffle() { return RuffleFiles::BuiltIn().has_value(); }

}  // namespace launcher
