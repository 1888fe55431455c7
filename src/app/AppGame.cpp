#include "app/AppGame.h"

#include <algorithm>
#include <utility>

#include <QString>

#include "app/AppStartRules.h"
#include "app/LauncherApp.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"
#include "game/CGameDialog.h"
#include "game/GameWindowApp.h"
#include "orblib/Log.h"
#include "orblib/string/TextConversion.h"
#include "platform/ProcessStart.h"
#include "system/Autorun.h"
#include "web/WebCache.h"

namespace launcher {

namespace {

class GameAppAdapter : public IGameWindowApp {
public:
    explicit GameAppAdapter(LauncherApp& owner) : app(owner) {}
    const LauncherConfig& Configuration() const override { return app.Configuration(); }
    std::string CacheDir() const override {
        return orblib::string::Utf16ToUtf8Replacing(app.CacheDir());
    }
    std::string FlashVars() const override { return app.FlashVars(); }
    std::string ExecutableBaseName() const override { return app.ExecutableBaseName(); }
    std::filesystem::path LocalSettingsFile() const override {
        // config.ini lives where the cache folder does: beside the executable, or in
        // the home folder when the executable lies on the desktop.
        return app.SystemPaths().ConfigIni();
    }
    // The movie's sockets may reach the resource server: the port it bound when it
    // runs, else every port it may bind from the configured one.
    quint16 FirstSocketPort() const override { return SocketPorts().first; }
    quint16 LastSocketPort() const override { return SocketPorts().second; }
    void RestartSelf() override {
        const int error = RestartExecutable();
        if (error != 0) orblib::Log(orblib::kLogError, u"game window: restart failed (%d)", error);
    }
    // The menu asks for the new state; the integration switches from the current one.
    void ToggleAutorun(bool enable) override {
        launcher::ToggleAutorun(!enable, app.SystemPaths());
    }
    void ClearUrlCache() override { launcher::ClearUrlCache(); }

private:
    std::pair<quint16, quint16> SocketPorts() const {
        if (CSessionServer* server = FileServer::Instance(); server && server->GetPort() > 0)
            return {static_cast<quint16>(server->GetPort()),
                    static_cast<quint16>(server->GetPort())};
        const int first = app.Configuration().connectPort;
        if (first <= 0 || first > 65535) return {1, 0};
        const int last = std::min(first + FileServer::kPortsTried - 1, 65535);
        return {static_cast<quint16>(first), static_cast<quint16>(last)};
    }

    LauncherApp& app;
};

class GameWindow : public IModalWindow {
public:
    explicit GameWindow(LauncherApp& owner) : adapter(owner), dialog(adapter) {}
    int RunModal() override { return dialog.exec(); }

private:
    GameAppAdapter adapter;
    CGameDialog dialog;
};

}  // namespace

std::unique_ptr<IModalWindow> MakeGameWindow(LauncherApp& app) {
    return std::make_unique<GameWindow>(app);
}

}  // namespace launcher
