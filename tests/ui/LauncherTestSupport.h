#pragma once
// Packaged executables for the launcher and application tests: a real ELF image with
// a skin archive appended and fake application services.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include "configuration/LauncherConfig.h"
#include "ui/launcher/LauncherAppServices.h"

namespace guitest {

QByteArray PngBytes(const QImage& image);

// entries: archive entry name -> content. Writes /bin/true followed by the archive to
// path and returns true on success.
bool WritePackagedExecutable(const std::string& path,
                             const std::map<std::string, QByteArray>& entries);

// A cg.txt text with a BOM: [global] holding the given lines, then the link sections.
struct TestLink {
    int type;
    int x, y, width, height;
    std::string url;  // empty: no url key
};
QByteArray MakeConfigText(const std::vector<std::string>& globalLines,
                          const std::vector<TestLink>& links);

class FakeAppServices : public launcher::ILauncherAppServices {
public:
    explicit FakeAppServices(const LauncherConfig& configuration) : config(configuration) {}
    const LauncherConfig& Configuration() const override { return config; }
    void SetGameAddress(const std::string& address) override { gameAddress = address; }
    int RunLoadingThenGame() override {
        ++loadingRuns;
        if (onRunLoadingThenGame) onRunLoadingThenGame();
        return 0;
    }
    bool StartedWithArgument() const override { return startedWithArgument; }
    void SetStartedWithArgument(bool value) override { startedWithArgument = value; }
    std::string ExecutableBaseName() const override { return "Launcher"; }

    const LauncherConfig& config;
    std::string gameAddress;
    int loadingRuns = 0;
    std::function<void()> onRunLoadingThenGame;  // runs inside the chain
    bool startedWithArgument = false;
};

// A packaged launcher opened and loaded as start-up does.
struct PackagedConfig {
    QTemporaryDir dir;
    std::string executable;
    LauncherConfig config;
    bool Load(const std::map<std::string, QByteArray>& entries);
};

}  // namespace guitest
