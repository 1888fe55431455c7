#pragma once
// The self-update checker behind the application's update attach point.
#include <memory>
#include <string>

#include "app/AppWindowHooks.h"

namespace launcher {

std::unique_ptr<IUpdateChecker> MakeUpdateChecker(LauncherApp& app, const std::string& server, int port,
                                                  const std::string& versionUrl);

// The factories of everything this build has: the update checker so far.
AppWindowFactories DefaultWindowFactories();

}  // namespace launcher
