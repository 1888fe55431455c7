#pragma once
// Diagnostics stay silent unless LAUNCHER_LOG=<file> names a file the log appends to.
#include <string>

namespace launcher {

// Attaches the file sink when LAUNCHER_LOG is set; returns true when a sink is attached.
bool AttachLogFromEnvironment();

// Writes one diagnostic line at information level (message boxes are logged this way).
void LogLine(const std::string& utf8Line);

}  // namespace launcher
