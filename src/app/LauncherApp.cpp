/*
 * Runs the program's whole life. InitInstance clears update leftovers and loads the packaged
 * configuration and image. It then picks the start window, sets up the page profile, system
 * integration, the cache folder and the HTTP client, starts the update check and runs one modal
 * window. Windows come from factories set beforehand, except the launcher window, which is built
 * here and handed to the created-hook. Each window is made once and reused. HTTP answers reach the
 * loading dialog or the update checker through router sinks that capture this. ExitInstance stops
 * the file server and clears those sinks before destroying their receivers, then shuts the client
 * down.
 */
#include "app/LauncherApp.h"

#include <exception>
#include <system_error>

#include <unistd.h>

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QString>

#include "cacheformat/CheckValue.h"
#include "configuration/MessageBox.h"
#include "configuration/PathUtils.h"
#include "configuration/TextConvert.h"
#include "fileserver/FileServer.h"
#include "http/CCurlHttpClient.h"
#include "orblib/Log.h"
#include "orblib/LogAddress.h"
#include "orblib/string/TextConversion.h"
#include "platform/DesktopDirectory.h"
#include "platform/ExecutablePath.h"
#include "platform/ProcessStart.h"
#include "platform/movie/MovieRuntimeAhead.h"
#include "resourcefetch/HttpResourceFetcher.h"
#include "system/BrowserEmulation.h"
#include "system/DesktopShortcut.h"
#include "ui/launcher/LauncherLayerDlg.h"
#include "update/UpdateScript.h"
#include "web/PageProfile.h"

using namespace launcher;

namespace {

constexpr const char* kBackupName = "Launcher_back_up";

std::u16string Wide(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

}  // namespace

// An unset or empty HOME becomes "/". XDG_CONFIG_HOME and XDG_DATA_HOME are taken only when they
// start with '/'. XDG_CACHE_HOME is passed on as given, or empty when unset. argv[0] is skipped,
// and null entries become empty strings.
LauncherApp::Environment LauncherApp::CurrentEnvironment(int argc, char** argv) {
    Environment env;
    env.executablePath = ExecutablePath();
    env.desktopDirectory = DesktopDirectory();
    const char* home = std::getenv("HOME");
    env.homeDirectory = home && *home ? home : "/";
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    env.userCacheDirectory = UserCacheDirectory(cacheHome ? cacheHome : "", env.homeDirectory);
    for (int i = 1; i < argc; ++i) env.arguments.emplace_back(argv[i] ? argv[i] : "");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && *configHome == '/') env.configHome = configHome;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') env.dataHome = dataHome;
    env.browserVersion = qWebEngineChromiumVersion();
    return env;
}

LauncherApp::LauncherApp(Environment env) : environment(std::move(env)) {}

LauncherApp::~LauncherApp() = default;

void LauncherApp::SetWindowFactories(AppWindowFactories value) { factories = std::move(value); }

void LauncherApp::SetLauncherCreatedHook(std::function<void(CLauncherLayerDlg&)> hook) {
    launcherCreatedHook = std::move(hook);
}

std::string LauncherApp::ExecutableBaseName() const {
    return environment.executablePath.stem().string();
}

// Errors are swallowed, so missing files are not a failure; std::filesystem::remove deletes only a
// file or an empty folder.
void LauncherApp::DeleteUpdateLeftovers(const std::filesystem::path& folder) const {
    std::error_code ignored;
    std::filesystem::remove(folder / kBackupName, ignored);
    std::filesystem::remove(folder / kUpdateScriptName, ignored);
}

bool LauncherApp::InitInstance() {
    const std::filesystem::path exeFolder = environment.executablePath.parent_path();
    DeleteUpdateLeftovers(exeFolder);

    // A failure in any of these four loading steps ends start-up before the HTTP client, the cache
    // folder or any window exists.
    if (!config.OpenPackage(environment.executablePath.string())) return false;
    if (!config.LoadIniFromPackage("config/cg.txt")) return false;
    if (!config.LoadConfig()) return false;
    if (!config.LoadPackageGdiImage("config/main1.png", mainImage)) return false;
    const StartChoice choice =
        ChooseStartWindow(config.firstUrl, environment.arguments, config.BoPlaySwf);
    // A direct start goes to the game window, whose movie is the first thing the player
    // waits for: the engine starts compiling before anything else.
    if (choice.window == StartWindow::kGame && factories.startMovieAhead)
        factories.startMovieAhead();

    // config.suffix is UTF-8; Wide turns it into UTF-16 for SetCachedSuffixes.
    SetCachedSuffixes(Wide(config.suffix));
    UsePersistentPageProfile(QString::fromStdString(PageDataFolder().string()));
    if (!RunSystemIntegration()) return false;
    PrepareCacheDir();
    {
        std::error_code ignored;
        // This runs after PrepareCacheDir because cacheDir is filled there. Earlier, the empty
        // cacheDir would make this a path relative to the working folder.
        std::filesystem::remove(
            std::filesystem::path(orblib::string::Utf16ToUtf8Replacing(cacheDir)) /
                kUpdateScriptName,
            ignored);
    }

    // The sink is installed before CheckVersion, so the first answer already has somewhere to go.
    // The lambda re-checks updateChecker because it reaches the checker through this rather than
    // holding it.
    if (!updateChecker && factories.updateChecker) {
        updateChecker =
            factories.updateChecker(*this, config.server, config.port, config.versionUrl);
        if (updateChecker) {
            router.SetUpdaterSink([this](int id, bool ok, const char* body, int length) {
                if (updateChecker) updateChecker->OnAnswer(id, ok, body, length);
            });
            updateChecker->CheckVersion();
        }
    }

    startedWithArgument = launcher::StartedWithArgument(environment.arguments);
    orblib::Log(orblib::kLogInfo, u"start-up done, cache %s, window %d", cacheDir.c_str(),
                static_cast<int>(choice.window));
    // The chosen window's return value is not used; control goes back to the caller once that
    // modal window closes.
    switch (choice.window) {
        case StartWindow::kGame:
            gameAddress = choice.gameAddress;
            RunGameWindow();
            break;
        case StartWindow::kFlashLauncher:
            RunFlashLauncher();
            break;
        case StartWindow::kLauncher:
            RunLauncherWindow();
            break;
    }
    // This is reached on every path, including after the window has run.
    return false;
}

// For example, with no XDG_DATA_HOME, HOME "/home/u", executable "/opt/Game/Game" and spid
// "cache/test", the result is /home/u/.local/share/Game/pages/cache_test.
std::filesystem::path LauncherApp::PageDataFolder() const {
    const std::filesystem::path dataHome = environment.dataHome.empty()
                                               ? environment.homeDirectory / ".local" / "share"
                                               : environment.dataHome;
    // spid may hold separators ("cache/test"); it names one folder here.
    std::string package = config.spid;
    for (char& c : package)
        if (c == '/') c = '_';
    return dataHome / ExecutableBaseName() / "pages" / package;
}

launcher::IntegrationPaths LauncherApp::SystemPaths() const {
    launcher::IntegrationPaths paths;
    paths.executable = environment.executablePath;
    paths.desktop = environment.desktopDirectory;
    paths.home = environment.homeDirectory;
    paths.configHome = environment.configHome.empty() ? environment.homeDirectory / ".config"
                                                      : environment.configHome;
    return paths;
}

bool LauncherApp::RunSystemIntegration() {
    const launcher::IntegrationPaths paths = SystemPaths();
    // Only kEndProcess stops start-up. The -1 stored in exitCode is what ExitInstance later
    // returns.
    if (config.BoRegedit && SetBrowserEmulation(paths.FileName(), environment.browserVersion,
                                                paths) == EmulationResult::kEndProcess) {
        // The message is shown; nothing else runs, and the program ends with -1.
        exitCode = -1;
        return false;
    }
    // The shortcut step's result is only logged; start-up continues either way.
    if (RunShortcutStep(paths, config.BoLihk, config.initname))
        orblib::Log(orblib::kLogInfo, u"desktop shortcut created on %hs", paths.desktop.c_str());
    return true;
}

void LauncherApp::PrepareCacheDir() {
    // httpStarted is set even when the client is missing or Start fails. A second call therefore
    // never retries, and the fetcher is registered once.
    if (!httpStarted) {
        CCurlHttpClient* client = CCurlHttpClient::GetInstance();
        if (!client)
            orblib::Log(orblib::kLogError, u"HTTP client not available: nothing can be fetched");
        else if (!client->Start())
            orblib::Log(orblib::kLogError, u"HTTP client already started");
        // The resource server started by the loading dialog fetches through the client.
        FileServer::SetResourceFetcher(&HttpResourceFetcher::Shared());
        httpStarted = true;
    }
    const std::filesystem::path exeFolder = environment.executablePath.parent_path();
    const std::filesystem::path userCache = environment.userCacheDirectory.empty()
                                                ? environment.homeDirectory / ".cache"
                                                : environment.userCacheDirectory;
    // Whether the executable's folder is writable (access with W_OK) is passed in so
    // CacheDirectoryFor can choose. userCache defaults to HOME/.cache.
    cacheDir = CacheDirectoryFor(exeFolder, environment.desktopDirectory, environment.homeDirectory,
                                 config.spid, access(exeFolder.c_str(), W_OK) == 0, userCache);
    // A folder that cannot be made is not fatal: the cache simply stays cold.
    MakeDirectoryPath(cacheDir);
}

void LauncherApp::SetCdnAddress(const std::string& address) {
    const auto normalised = NormaliseCdnAddress(address);
    // When the address is rejected, cdnAddress and the file server's resource base keep their old
    // values.
    if (!normalised) {
        ShowMessageBox(u"cdn address is nill",
                       QString::fromStdString(ExecutableBaseName()).toStdU16String());
        return;
    }
    cdnAddress = *normalised;
    FileServer::SetResourceBase(cdnAddress);
}

// The returned 0 becomes the result of the Run* method that could not build its window.
int LauncherApp::ReportMissingWindow(const char* what) {
    orblib::Log(orblib::kLogError, u"%hs is not part of this build; game address %hs", what,
                orblib::AddressForLog(gameAddress).c_str());
    ShowMessageBox(QString("%1 is not available in this build.").arg(what).toStdU16String(),
                   QString::fromStdString(ExecutableBaseName()).toStdU16String());
    return 0;
}

int LauncherApp::RunLoadingThenGame() {
    orblib::Log(orblib::kLogInfo, u"RunLoadingThenGame: game address %hs",
                orblib::AddressForLog(gameAddress).c_str());
    // The dialog and its sink are made only on the first call; later calls reuse both.
    if (!loadingDialog) {
        if (!factories.loadingDialog) return ReportMissingWindow("The loading dialog");
        loadingDialog = factories.loadingDialog(*this);
        if (!loadingDialog) return ReportMissingWindow("The loading dialog");
        router.SetLoadingSink(
            [this](int id, bool ok, const char* body, int length, const char* url) {
                if (loadingDialog) loadingDialog->OnHttpResult(id, ok, body, length, url);
            });
    }
    // The game address and the early engine start are applied on every call, so a later run picks
    // up a changed address.
    loadingDialog->SetGameAddress(gameAddress);
    // The engine compiles while the loading window fetches the game's files.
    if (factories.startMovieAhead) factories.startMovieAhead();
    const int result = loadingDialog->RunModal();
    // enterGame, set through SetEnterGame, decides whether the game window follows. Otherwise the
    // loading dialog's own result is returned.
    if (!enterGame) return result;
    return RunGameWindow();
}

int LauncherApp::RunGameWindow() {
    // A factory that is unset and one that returns null are reported the same way.
    if (!gameWindow) {
        if (factories.gameWindow) gameWindow = factories.gameWindow(*this);
        if (!gameWindow) return ReportMissingWindow("The game window");
    }
    return gameWindow->RunModal();
}

int LauncherApp::RunFlashLauncher() {
    if (!flashLauncher) {
        if (factories.flashLauncher) flashLauncher = factories.flashLauncher(*this);
        if (!flashLauncher) return ReportMissingWindow("The movie launcher");
    }
    return flashLauncher->RunModal();
}

int LauncherApp::ShowLauncher() { return RunLauncherWindow(); }

int LauncherApp::RunLauncherWindow() {
    // The launcher window is built directly rather than through a factory. The hook runs only when
    // it is first made, so a reused window is not reported again.
    if (!launcherWindow) {
        launcherWindow = std::make_unique<CLauncherLayerDlg>(mainImage, nullptr, *this);
        if (launcherCreatedHook) launcherCreatedHook(*launcherWindow);
    }
    return launcherWindow->exec();
}

void LauncherApp::RequestUrl(int id, const std::string& url) { router.RequestUrl(id, url); }

void LauncherApp::OnHttpResponse(CCurlHttpResponse* response) { router.OnHttpResponse(response); }

bool LauncherApp::RunUpdateScript() {
    // False when no update is waiting. Otherwise true only when StartShellScript returns 0.
    if (!updatePending) return false;
    const std::string script =
        (std::filesystem::path(orblib::string::Utf16ToUtf8Replacing(cacheDir)) / kUpdateScriptName)
            .string();
    return StartShellScript(script) == 0;
}

int LauncherApp::ExitInstance() {
    try {
        // The resource server's thread delivers HTTP answers, the loading dialog's and
        // the update checker's among them: it ends before they are destroyed.
        FileServer::Shutdown();
        // The sinks reach the loading dialog and the update checker through this, so they are
        // cleared before those objects are reset below.
        router.SetLoadingSink({});
        router.SetUpdaterSink({});
        flashLauncher.reset();
        gameWindow.reset();
        loadingDialog.reset();
        updateChecker.reset();
        launcherWindow.reset();
        DiscardMovieRuntimeAhead();
        // The client is shut down after every window and the checker are gone. httpStarted is
        // reset so a later PrepareCacheDir would start it again.
        CCurlHttpClient::Shutdown();
        httpStarted = false;
        // The update script starts last, after everything above has been released.
        if (updatePending && !RunUpdateScript())
            orblib::Log(orblib::kLogError, u"ExitInstance: the update script did not start");
        // This is -1 only when RunSystemIntegration ended start-up, otherwise 0.
        return exitCode;
    } catch (const std::exception& error) {
        // The exit code stays 0 whatever happens here; the log keeps the reason.
        orblib::Log(orblib::kLogError, u"ExitInstance: %hs", error.what());
        return 0;
    } catch (...) {
        orblib::Log(orblib::kLogError, u"ExitInstance: unknown exception");
        return 0;
    }
}
