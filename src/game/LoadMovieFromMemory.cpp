/*
 * Wraps the caller's bytes in a memory stream, loads and plays them in the control, then shows its
 * window.
 */
#include "game/LoadMovieFromMemory.h"

#include <QWidget>

#include "game/CShockwaveFlash.h"
#include "game/FlashMemoryStream.h"

bool LoadMovieFromMemory(CShockwaveFlash* control, const void* data, std::uint32_t length) {
    if (!control || !control->Window()) return false;
    FlashMemoryStream stream(data, length);
    control->LoadFromStream(stream);
    control->Play();
    control->Window()->show();
    return true;
}
