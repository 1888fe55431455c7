#pragma once
// What the game window needs from the application, so that the same window runs
// behind the real program and in tests.
#include <filesystem>
#include <string>

#include <QtGlobal>

class LauncherConfig;

namespace launcher {

class IGameWindowApp {
public:
    virtual ~IGameWindowApp() = default;
    virtual const LauncherConfig& Configuration() const = 0;
    // The cache folder, UTF-8, ending in "/".
    virtual std::string CacheDir() const = 0;
    // The game parameters the loading step stored; handed to the movie at start.
    virtual std::string FlashVars() const = 0;
    // The executable's file name without folder and extension (default captions).
    virtual std::string ExecutableBaseName() const = 0;
    // The local settings file (config.ini) that holds AutoBoot in section Setup.
    virtual std::filesystem::path LocalSettingsFile() const = 0;
    // The loopback ports the movie's sockets may reach (the resource server's range);
    // first > last for none.
    virtual quint16 FirstSocketPort() const = 0;
    virtual quint16 LastSocketPort() const = 0;
    // Starts the program again without arguments; failures are not reported.
    virtual void RestartSelf() = 0;
    // Turns start with the desktop session on or off (registration and AutoBoot).
    virtual void ToggleAutorun(bool enable) = 0;
    // Clears the embedded browser's HTTP cache.
    virtual void ClearUrlCache() = 0;
};

}  // namespace launcher
