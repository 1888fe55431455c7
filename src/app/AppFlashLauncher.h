#pragma once
// The movie launcher behind the application's flash-launcher attach point.
#include <memory>

#include "app/AppWindowHooks.h"

namespace launcher {

std::unique_ptr<IModalWindow> MakeFlashLauncher(LauncherApp& app);

}  // namespace launcher
