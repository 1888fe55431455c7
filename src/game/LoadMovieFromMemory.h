#pragma once
// The one way a movie reaches a Flash control: from memory, through
// FlashMemoryStream. The caller keeps the bytes and may free them once this returns.
#include <cstdint>

class CShockwaveFlash;

// True when the control took the stream and was started and shown. Like the
// control, it does not judge the movie: bytes it cannot play still give true and an
// empty control.
bool LoadMovieFromMemory(CShockwaveFlash* control, const void* data, std::uint32_t length);
