#pragma once
// The game window behind the application's game-window attach point.
#include <memory>

#include "app/AppWindowHooks.h"

namespace launcher {

std::unique_ptr<IModalWindow> MakeGameWindow(LauncherApp& app);

}  // namespace launcher
