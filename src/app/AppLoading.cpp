/*
 * Builds the loading window for the application. An adapter passes the app's configuration, cache
 * folder, content address, movie variables and URL requests to UpdateDlg, which also gets a
 * file-server resource server. The window forwards the game address and HTTP answers directly to
 * the dialog.
 */
#include "app/AppLoading.h"

#include <QString>

#include "app/LauncherApp.h"
#include "configuration/TextConvert.h"
#include "http/CCurlHttpClient.h"
#include "loading/LoadingServices.h"
#include "loading/UpdateDlg.h"
#include "orblib/string/TextConversion.h"

namespace launcher {

namespace {

class LoadingAppAdapter : public ILoadingApp {
public:
    explicit LoadingAppAdapter(LauncherApp& owner) : app(owner) {}
    const LauncherConfig& Configuration() const override { return app.Configuration(); }
    std::string CacheDir() const override {
        // The dialog side takes the cache folder as a UTF-8 std::string, converted from the app's
        // UTF-16 path.
        return orblib::string::Utf16ToUtf8Replacing(app.CacheDir());
    }
    void SetCdnAddress(const std::string& address) override { app.SetCdnAddress(address); }
    std::string CdnAddress() const override { return app.CdnAddress(); }
    void SetFlashVars(const std::string& vars) override { app.SetFlashVars(vars); }
    void SetEnterGame(bool value) override { app.SetEnterGame(value); }
    void RequestUrl(int id, const std::string& url) override { app.RequestUrl(id, url); }
    void DispatchResponses() override {
        // Without an HTTP client instance there is nothing to dispatch, and the call does nothing.
        if (CCurlHttpClient* client = CCurlHttpClient::GetInstance()) client->DispatchResponses();
    }
    std::u16string MessageCaption() const override {
        // The message box caption is the executable's base name, converted through QString into
        // UTF-16.
        return QString::fromStdString(app.ExecutableBaseName()).toStdU16String();
    }

private:
    LauncherApp& app;
};

class LoadingWindow : public ILoadingWindow {
public:
    // The order of the members matters here. appAdapter and server are declared before dialog, so
    // both exist before the dialog takes references to them and are destroyed after it.
    explicit LoadingWindow(LauncherApp& app) : appAdapter(app), dialog(appAdapter, server) {}
    int RunModal() override { return dialog.RunModal(); }
    void SetGameAddress(const std::string& address) override { dialog.SetGameAddress(address); }
    void OnHttpResult(int id, bool succeeded, const char* body, int length,
                      const char* url) override {
        dialog.OnHttpResult(id, succeeded, body, length, url);
    }

private:
    LoadingAppAdapter appAdapter;
    FileServerResourceServer server;
    UpdateDlg dialog;
};

}  // namespace

std::unique_ptr<ILoadingWindow> MakeLoadingWindow(LauncherApp& app) {
    return std::make_unique<LoadingWindow>(app);
}

}  // namespace launcher
