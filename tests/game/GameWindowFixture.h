#pragma once
// A packaged skin with a complete game window (frame pieces, caption buttons, logo,
// menu), fake application services and the game frame written into a temporary
// cache folder, encrypted as the content server publishes it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QTemporaryDir>

#include "LauncherTestSupport.h"
#include "game/CGameDialog.h"
#include "game/GameWindowApp.h"

namespace gametest {

// The sprite sheet's pieces paint in these colours, so pictures of the window show
// which piece lies where.
inline const QColor kTopLeftColor(200, 0, 0);
inline const QColor kTopEdgeColor(0, 160, 0);
inline const QColor kBottomRightColor(0, 0, 200);
inline const QColor kTitleColor(255, 255, 0);
inline constexpr int kTitleX = 40;
inline constexpr int kTitleY = 5;
inline constexpr const char* kFrameKey = "GameWindowKey016";

class FakeGameApp : public launcher::IGameWindowApp {
public:
    explicit FakeGameApp(const LauncherConfig& configuration, std::string cacheFolder)
        : config(configuration), cacheDir(std::move(cacheFolder)) {}
    const LauncherConfig& Configuration() const override { return config; }
    std::string CacheDir() const override { return cacheDir; }
    std::string FlashVars() const override { return flashVars; }
    std::string ExecutableBaseName() const override { return "Launcher"; }
    std::filesystem::path LocalSettingsFile() const override { return settingsFile; }
    quint16 FirstSocketPort() const override { return 1; }
    quint16 LastSocketPort() const override { return 0; }
    void RestartSelf() override { ++restarts; }
    void ToggleAutorun(bool enable) override { autorunCalls.push_back(enable); }
    void ClearUrlCache() override { ++cacheClears; }

    const LauncherConfig& config;
    std::string cacheDir;
    std::string flashVars;
    std::filesystem::path settingsFile;
    int restarts = 0;
    std::vector<bool> autorunCalls;
    int cacheClears = 0;
};

struct GameSkinOptions {
    std::string from = "demo";
    std::string ipEchoUrl;
    int minGameWidth = 800;
    int minGameHeight = 600;
    std::string initname;
};

class GameWindowFixture {
public:
    // Builds the skin; the movie (when given) becomes the encrypted game frame.
    bool Build(const GameSkinOptions& options, const QByteArray& movie = {});
    std::unique_ptr<launcher::CGameDialog> MakeDialog();

    QTemporaryDir dir;
    guitest::PackagedConfig package;
    std::unique_ptr<FakeGameApp> app;
};

}  // namespace gametest
