#pragma once
// Attach points for the windows the application runs after the launcher: the loading
// dialog, the game window, the movie launcher and the self-update checker. Each is
// made by a factory the program installs; a missing factory makes its step fail
// visibly (a message and a log line) instead of crashing.
#include <functional>
#include <memory>
#include <string>

class LauncherApp;

namespace launcher {

class IModalWindow {
public:
    virtual ~IModalWindow() = default;
    // Runs the window modally and returns its result.
    virtual int RunModal() = 0;
};

class ILoadingWindow : public IModalWindow {
public:
    virtual void SetGameAddress(const std::string& address) = 0;
    // Answers of requests 1 to 5.
    virtual void OnHttpResult(int id, bool succeeded, const char* body, int length,
                              const char* url) = 0;
};

class IUpdateChecker {
public:
    virtual ~IUpdateChecker() = default;
    // Sends the version request (request 6).
    virtual void CheckVersion() = 0;
    // Answers of requests 6 and 7.
    virtual void OnAnswer(int id, bool succeeded, const char* body, int length) = 0;
};

struct AppWindowFactories {
    // Initialised so that callers can name only the factories they replace.
    std::function<std::unique_ptr<ILoadingWindow>(LauncherApp&)> loadingDialog = {};
    std::function<std::unique_ptr<IModalWindow>(LauncherApp&)> gameWindow = {};
    std::function<std::unique_ptr<IModalWindow>(LauncherApp&)> flashLauncher = {};
    std::function<std::unique_ptr<IUpdateChecker>(LauncherApp&, const std::string& server, int port,
                                                  const std::string& versionUrl)>
        updateChecker = {};
    // Starts the game movie's engine ahead of the game window (while loading, or at once
    // for a direct start); nothing when unset.
    std::function<void()> startMovieAhead = {};
};

}  // namespace launcher
