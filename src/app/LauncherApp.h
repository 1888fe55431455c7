#pragma once
// The application object: owns the configuration, the launcher background and the
// top-level windows; runs the whole life of the program inside InitInstance (one modal
// window at a time) and tears everything down in ExitInstance.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "app/AppStartRules.h"
#include "app/AppWindowHooks.h"
#include "app/HttpRequestRouter.h"
#include "configuration/LauncherConfig.h"
#include "system/IntegrationPaths.h"
#include "ui/launcher/LauncherAppServices.h"

class CCurlHttpResponse;
class CLauncherLayerDlg;
class QApplication;

class LauncherApp : public launcher::ILauncherAppServices {
public:
    // Where the process stands; tests replace any part of it.
    struct Environment {
        std::filesystem::path executablePath;
        std::filesystem::path desktopDirectory;
        std::filesystem::path homeDirectory;
        std::vector<std::string> arguments;  // without the program name
        // Where the cache goes when the executable's folder cannot be written; empty:
        // HOME/.cache.
        std::filesystem::path userCacheDirectory = {};
        // $XDG_CONFIG_HOME; empty means homeDirectory/.config.
        std::filesystem::path configHome = {};
        // $XDG_DATA_HOME; empty means homeDirectory/.local/share.
        std::filesystem::path dataHome = {};
        // The embedded browser engine's version; nullopt when it cannot be told.
        std::optional<std::string> browserVersion = std::nullopt;
    };
    static Environment CurrentEnvironment(int argc, char** argv);

    explicit LauncherApp(Environment environment);
    ~LauncherApp() override;
    LauncherApp(const LauncherApp&) = delete;
    LauncherApp& operator=(const LauncherApp&) = delete;

    // Always false: every window has run as a modal dialog by the time it returns.
    bool InitInstance();
    int ExitInstance();

    void SetWindowFactories(launcher::AppWindowFactories factories);
    // Called with each launcher window right after it is made (automation, tests).
    void SetLauncherCreatedHook(std::function<void(CLauncherLayerDlg&)> hook);

    // ---- services for the windows ----
    const LauncherConfig& Configuration() const override { return config; }
    void SetGameAddress(const std::string& address) override { gameAddress = address; }
    void SetFlashVars(const std::string& vars) { flashVars = vars; }
    // Stores the address ending in "/" and hands it to the resource server; an address
    // of one character or less shows "cdn address is nill" and changes nothing.
    void SetCdnAddress(const std::string& address);
    int RunLoadingThenGame() override;
    int ShowLauncher();
    void SetEnterGame(bool value) { enterGame = value; }
    void SetUpdatePending(bool value) { updatePending = value; }
    bool StartedWithArgument() const override { return startedWithArgument; }
    void SetStartedWithArgument(bool value) override { startedWithArgument = value; }
    std::string ExecutableBaseName() const override;

    const std::string& GameAddress() const { return gameAddress; }
    const std::string& FlashVars() const { return flashVars; }
    const std::string& CdnAddress() const { return cdnAddress; }
    const std::u16string& CacheDir() const { return cacheDir; }
    bool EnterGame() const { return enterGame; }
    bool UpdatePending() const { return updatePending; }
    launcher::IModalWindow* GameWindow() const { return gameWindow.get(); }
    launcher::ILoadingWindow* LoadingDialog() const { return loadingDialog.get(); }
    CLauncherLayerDlg* LauncherWindow() const { return launcherWindow.get(); }
    const QImage& MainImage() const { return mainImage; }
    const Environment& Env() const { return environment; }

    // HTTP requests of the loading dialog (1-5) and the self-update (6, 7).
    void RequestUrl(int id, const std::string& url);
    void OnHttpResponse(CCurlHttpResponse* response);

    // Start-up steps, public for tests.
    void DeleteUpdateLeftovers(const std::filesystem::path& folder) const;
    void PrepareCacheDir();
    // Browser emulation level (BoRegedit), then the desktop shortcut (BoLihk). False
    // when the program must end (the store could not be written; exit code -1).
    bool RunSystemIntegration();
    // Where the launcher's pages keep cookies and logins: one folder per package
    // (spid) under the user's data folder.
    std::filesystem::path PageDataFolder() const;
    // The paths the integration services work with.
    launcher::IntegrationPaths SystemPaths() const;
    // Starts the update script in the cache folder when an update is waiting.
    bool RunUpdateScript();

private:
    int RunGameWindow();
    int RunFlashLauncher();
    int RunLauncherWindow();
    int ReportMissingWindow(const char* what);

    Environment environment;
    LauncherConfig config;
    QImage mainImage;
    std::unique_ptr<launcher::IModalWindow> gameWindow;
    std::unique_ptr<CLauncherLayerDlg> launcherWindow;
    std::unique_ptr<launcher::IModalWindow> flashLauncher;
    std::unique_ptr<launcher::ILoadingWindow> loadingDialog;
    std::unique_ptr<launcher::IUpdateChecker> updateChecker;
    std::string gameAddress;
    std::string flashVars;
    std::string cdnAddress;
    std::u16string cacheDir;
    bool enterGame = false;
    bool startedWithArgument = false;
    bool updatePending = false;
    bool httpStarted = false;
    int exitCode = 0;

    launcher::AppWindowFactories factories;
    std::function<void(CLauncherLayerDlg&)> launcherCreatedHook;
    launcher::HttpRequestRouter router;
};
