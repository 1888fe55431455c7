#pragma once
// A picture of the two-surface window as the user sees it: the layer picture with
// the control surface drawn over it.
#include <QImage>

class CLayerDialog;

namespace launcher {

// Composes the two surfaces from the widgets themselves (works on every platform,
// including offscreen).
QImage ComposeLayeredWindow(CLayerDialog& layer);

// What the screen shows at the window's place where the platform can read the
// screen (X11); otherwise the composed picture.
QImage GrabLayeredWindow(CLayerDialog& layer);

}  // namespace launcher
