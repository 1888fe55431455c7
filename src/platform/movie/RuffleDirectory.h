#pragma once
// Where the SWF engine's web build lies.
#include <QString>

namespace launcher {

// The first folder holding the engine's ruffle.js: $LAUNCHER_RUFFLE_DIR, "ruffle"
// beside the executable, then the install folder known at build time. Empty when
// none has it; reason then says where it looked.
QString FindRuffleDirectory(QString* reason = nullptr);

}  // namespace launcher
