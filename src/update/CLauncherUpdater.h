#pragma once
// The launcher's self-update: asks the update server for its version file (request 6),
// downloads a newer executable (request 7), accepts it only when it carries a valid
// signature of the running launcher's key, writes the update script and marks the
// update as pending. The application starts the script on its way out.
//
// Everything the updater needs from the application comes in through UpdaterEnvironment,
// so it runs without the HTTP client, the application object or a message loop.
#include <cstdint>
#include <functional>
#include <string>

namespace launcher {

struct UpdaterEnvironment {
    // Issues a GET of url whose answer later reaches OnAnswer(id, ...).
    std::function<void(int id, const std::string& url)> requestUrl;
    // Sets the application's update-pending flag.
    std::function<void(bool pending)> setUpdatePending;
    // Asks the current thread's event loop to end (may be empty).
    std::function<void()> postQuit;
    // Whether the downloaded file may replace the running launcher; the default is
    // IsTrustedUpdate (same signing key as the running executable).
    std::function<bool(const std::string& downloadPath, const std::string& runningPath)> verify;
    // Milliseconds since boot, for the download's name; the default is the orblib clock.
    std::function<std::uint64_t()> tickCount;

    std::string cacheDir;        // ends in '/'
    std::string executablePath;  // the running launcher
    std::string localVersion;    // setting `version`
    std::string exeUrl;          // setting `exeUrl`
    // The process the update script waits for before replacing the executable; the
    // default 0 means this process, a negative value no wait.
    long waitPid = 0;
};

class CLauncherUpdater {
public:
    CLauncherUpdater(std::string server, int port, std::string versionUrl,
                     UpdaterEnvironment environment);

    // Requests the version file (request 6).
    void CheckVersion();

    // Answers of requests 6 and 7; other numbers are ignored. May run on any one thread
    // at a time (the loading dialog's or the resource server's).
    void OnAnswer(int id, bool succeeded, const char* body, int length);

    static constexpr int kVersionRequest = 6;
    static constexpr int kExecutableRequest = 7;

private:
    void OnVersionAnswer(const char* body, int length);
    void OnExecutableAnswer(const char* body, int length);

    std::string server_;
    int port_;
    std::string versionUrl_;
    UpdaterEnvironment environment_;
};

}  // namespace launcher
