#pragma once
// Small window and shell services: drawing the user's attention to a window, opening
// an address with the user's default program.
#include <QString>

class QWidget;

namespace launcher {

// Flashes the window's taskbar entry until it is activated.
void FlashWindow(QWidget* window);

// Opens the address (a web link or a file) with the user's default program.
bool OpenUrl(const QString& url);

}  // namespace launcher
