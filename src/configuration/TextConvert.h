#pragma once
// Narrow text of the configuration and the executable's paths becomes UTF-16 for the
// user interface. The narrow "system code page" is UTF-8 on this platform, so both
// kinds of input decode the same way.
#include <string>
#include <string_view>

// Converts the zero-terminated narrow text to UTF-16. The result lives in one
// process-wide buffer that only grows (to two UTF-16 units per input byte plus two) and
// stays valid until the next call: copy it at once. Invalid UTF-8 sequences become
// U+FFFD. A null text gives the empty text. User-interface thread only.
const char16_t* ConvertToWide(const char* text, bool isUtf8 = true);

// Frees the buffer behind ConvertToWide; LauncherConfig does so when it is destroyed.
void ReleaseConvertBuffer();
