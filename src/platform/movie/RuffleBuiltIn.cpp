// Registers the engine's files the build packed into this executable (see
// CMakeLists.txt) under ":/swf-engine", where RuffleFiles finds them.
#include <QResource>

#ifdef LAUNCHER_RUFFLE_BUILT_IN
extern "C" const unsigned char launcher_swf_engine_rcc[];

namespace {

// Before main: the data is part of the executable's image and never goes away.
[[maybe_unused]] const bool registered = QResource::registerResource(launcher_swf_engine_rcc);

}  // namespace
#endif
