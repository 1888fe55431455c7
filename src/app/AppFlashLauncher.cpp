/*
 * Wraps the movie launcher dialog as a modal window the application can run. The dialog reads the
 * app's configuration and calls the app's ShowLauncher through a callback.
 */
#include "app/AppFlashLauncher.h"

#include "app/LauncherApp.h"
#include "game/CFlashDialog.h"

namespace launcher {

namespace {

class FlashLauncherWindow : public IModalWindow {
public:
    explicit FlashLauncherWindow(LauncherApp& app)
        : dialog(app.Configuration(), [&app] { app.ShowLauncher(); }) {}
    int RunModal() override { return dialog.exec(); }

private:
    CFlashDialog dialog;
};

}  // namespace

std::unique_ptr<IModalWindow> MakeFlashLauncher(LauncherApp& app) {
    return std::make_unique<FlashLauncherWindow>(app);
}

}  // namespace launcher
