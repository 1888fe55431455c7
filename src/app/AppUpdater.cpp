/*
 * Connects the self-update checker and the default factories to the application. MakeUpdateChecker
 * builds an UpdaterEnvironment from the app: callbacks for requests, the pending flag and
 * quitting, plus the cache folder, executable path, local version and executable URL. It hands
 * this to CLauncherUpdater behind IUpdateChecker. DefaultWindowFactories fills every attach point
 * of this build.
 */
#include "app/AppUpdater.h"

#include <QCoreApplication>
#include <QThread>

#include "app/AppFlashLauncher.h"
#include "app/AppGame.h"
#include "app/AppLoading.h"
#include "app/LauncherApp.h"
#include "configuration/TextConvert.h"
#include "orblib/string/TextConversion.h"
#include "platform/movie/MovieRuntimeAhead.h"
#include "update/CLauncherUpdater.h"

namespace launcher {

namespace {

class UpdateCheckerAdapter : public IUpdateChecker {
public:
    UpdateCheckerAdapter(std::string server, int port, std::string versionUrl,
                         UpdaterEnvironment env)
        : updater(std::move(server), port, std::move(versionUrl), std::move(env)) {}
    void CheckVersion() override { updater.CheckVersion(); }
    void OnAnswer(int id, bool succeeded, const char* body, int length) override {
        updater.OnAnswer(id, succeeded, body, length);
    }

private:
    CLauncherUpdater updater;
};

}  // namespace

std::unique_ptr<IUpdateChecker> MakeUpdateChecker(LauncherApp& app, const std::string& server,
                                                  int port, const std::string& versionUrl) {
    UpdaterEnvironment env;
    // Both callbacks hold app by reference, so the app must outlive the checker.
    env.requestUrl = [&app](int id, const std::string& url) { app.RequestUrl(id, url); };
    env.setUpdatePending = [&app](bool pending) { app.SetUpdatePending(pending); };
    // Only the user-interface thread has loops to end; on the resource server's thread
    // the update waits for the next normal exit.
    env.postQuit = [] {
        // This check also covers the case where no application object exists yet. A call from any
        // other thread does nothing.
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::exit(0);
    };
    // These values are read once, when the checker is made, so later changes to the app's
    // configuration do not reach it.
    env.cacheDir = orblib::string::Utf16ToUtf8Replacing(app.CacheDir());
    env.executablePath = app.Env().executablePath.string();
    env.localVersion = app.Configuration().version;
    env.exeUrl = app.Configuration().exeUrl;
    return std::make_unique<UpdateCheckerAdapter>(server, port, versionUrl, std::move(env));
}

AppWindowFactories DefaultWindowFactories() {
    AppWindowFactories factories;
    factories.updateChecker = MakeUpdateChecker;
    factories.loadingDialog = MakeLoadingWindow;
    // Set to the movie runtime's early start, so the game movie's engine can start before the game
    // window opens.
    factories.startMovieAhead = StartMovieRuntimeAhead;
    factories.flashLauncher = MakeFlashLauncher;
    factories.gameWindow = MakeGameWindow;
    return factories;
}

}  // namespace launcher
