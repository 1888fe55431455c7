#include "platform/LogSetup.h"

namespace launcher {

// Replaced by the diagnostic log's file sink once the log is available.
bool AttachLogFromEnvironment() { return false; }

void LogLine(const std::string&) {}

}  // namespace launcher
