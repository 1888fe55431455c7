#pragma once
// What the launcher window needs from the application object. The application
// implements it; the launcher never reaches for a global.
#include <string>

class LauncherConfig;

namespace launcher {

class ILauncherAppServices {
public:
    virtual ~ILauncherAppServices() = default;

    virtual const LauncherConfig& Configuration() const = 0;
    virtual void SetGameAddress(const std::string& address) = 0;
    // Runs the loading dialog and then the game window; returns the last result.
    virtual int RunLoadingThenGame() = 0;
    virtual bool StartedWithArgument() const = 0;
    virtual void SetStartedWithArgument(bool value) = 0;
    // The executable's file name without extension (caption fallback).
    virtual std::string ExecutableBaseName() const = 0;
};

}  // namespace launcher
