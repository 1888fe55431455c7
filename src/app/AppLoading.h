#pragma once
// The loading dialog behind the application's loading attach point.
#include <memory>

#include "app/AppWindowHooks.h"

namespace launcher {

std::unique_ptr<ILoadingWindow> MakeLoadingWindow(LauncherApp& app);

}  // namespace launcher
