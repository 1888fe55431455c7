#pragma once
// What the loading logic calls outside itself, so that it runs the same behind the
// real dialog and in tests: the application's values and requests, the resource
// server, and the window that shows the progress.
#include <string>

class LauncherConfig;

namespace launcher {

class ILoadingApp {
public:
    virtual ~ILoadingApp() = default;
    virtual const LauncherConfig& Configuration() const = 0;
    // The cache folder, UTF-8, ending in "/".
    virtual std::string CacheDir() const = 0;
    // Stores the content address ending in "/" and hands it to the resource server.
    virtual void SetCdnAddress(const std::string& address) = 0;
    virtual std::string CdnAddress() const = 0;
    virtual void SetFlashVars(const std::string& vars) = 0;
    virtual void SetEnterGame(bool value) = 0;
    // Sends a GET whose answer comes back to the loader under id.
    virtual void RequestUrl(int id, const std::string& url) = 0;
    // Delivers the finished transfers on the calling thread.
    virtual void DispatchResponses() = 0;
    // The caption of the loader's message boxes.
    virtual std::u16string MessageCaption() const = 0;
};

class ILoadingResourceServer {
public:
    virtual ~ILoadingResourceServer() = default;
    // The bound port, or a value below 1 when no port could be bound.
    virtual int Start(int port) = 0;
    virtual void StartProcessing() = 0;
    virtual void LoadHashDictionary(const std::string& path) = 0;
    virtual void SetLocalRoot(const std::string& path) = 0;
    virtual void SetResourceBase(const std::string& address) = 0;
};

// The process-wide resource server (FileServer).
class FileServerResourceServer : public ILoadingResourceServer {
public:
    int Start(int port) override;
    void StartProcessing() override;
    void LoadHashDictionary(const std::string& path) override;
    void SetLocalRoot(const std::string& path) override;
    void SetResourceBase(const std::string& address) override;
};

class ILoadingView {
public:
    virtual ~ILoadingView() = default;
    virtual void StopTimer() = 0;
    // Ends the dialog as accepted.
    virtual void Close() = 0;
    // Paints the whole window now, not at the next idle moment.
    virtual void RepaintNow() = 0;
    virtual void TipChanged() = 0;
    virtual void ProgressChanged(int position) = 0;
};

}  // namespace launcher
