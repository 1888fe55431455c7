/*
 * Attaches the file log only when LAUNCHER_LOG is set and not empty, and logs UTF-8 lines through
 * %hs.
 */
#include "platform/LogSetup.h"

#include <cstdlib>

#include "orblib/Log.h"

namespace launcher {

bool AttachLogFromEnvironment() {
    const char* path = std::getenv("LAUNCHER_LOG");
    if (!path || !*path) return false;
    return orblib::InstallFileLogSink(path);
}

void LogLine(const std::string& utf8Line) {
    // The line goes in as an argument, never as the format, so any % inside it prints literally.
    orblib::Log(orblib::kLogInfo, u"%hs", utf8Line.c_str());
}

}  // namespace launcher
