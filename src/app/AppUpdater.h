#pragma once
// The self-update checker behind the application's update attach point.
#include <memory>
#include <string>

#include "app/AppWindowHooks.h"

namespace launcher {

std::unique_ptr<IUpdateChecker> MakeUpdateChecker(LauncherApp& app, const std::string& server,
                                                  int port, const std::string& versionUrl);

// The factories of every window and checker this build has.
AppWindowFactories DefaultWindowFactories();

}  // namespace launcher
