#pragma once

#include <functional>
#include <string>

namespace orblib {

constexpr int kLogInfo = 2;
constexpr int kLogError = 3;

// Receives each formatted line (level, text, length in UTF-16 units); what it
// returns is what Log / LogError return. Sinks must not log themselves.
using LogSink = std::function<int(int level, const char16_t* text, int length)>;

// Formats are UTF-16 printf formats (see string/FormatUtf16.h). Without a sink
// nothing is formatted and 0 is returned.
int Log(int level, const char16_t* format, ...);
// Level 3; the text gets " <code> " and the system's description of the code
// appended (negative codes are resolver errors).
int LogError(int code, const char16_t* format, ...);

// An empty sink silences the log again.
void SetLogSink(LogSink sink);

// Appends every log line, with time stamp and level, to the file at path (UTF-8),
// replacing any earlier sink. False when the file cannot be opened for appending.
bool InstallFileLogSink(const std::string& path);

// The text LogError appends for a code.
std::u16string ErrorText(int code);

}  // namespace orblib
