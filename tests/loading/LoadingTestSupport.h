#pragma once
// Peers and stand-ins for the loading tests: a content server on loopback that plays
// the game address and the content folder, an application that routes its requests
// through the real HTTP client, a resource server and a view that record what the
// loader asks of them.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include "app/HttpRequestRouter.h"
#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"
#include "loading/LoadingServices.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace loadingtest {

std::uint32_t Crc32(const std::string& bytes);
std::string ZipOf(const std::string& entryName, const std::string& content);
// Bytes whose CRC-32 has its top bit set, so both numbers of the hash key file need
// all 32 bits.
std::string BytesWithHighCrc(const std::string& seed);
// A dictionary of a few records in the cache's record format.
std::string DictionaryRecords();
using testsupport::ReadWholeFile;
using testsupport::WaitUntil;
using testsupport::WriteWholeFile;

// Starts the process-wide HTTP client and sets the suffix list the cache checks by
// CRC-32; false when the client cannot start.
bool StartProcessServices();
// Stops the resource server, then the HTTP client, as the application does at exit.
void StopProcessServices();

class ContentServer {
public:
    ContentServer();
    ~ContentServer();
    bool Start();
    std::string Url(const std::string& path) const;
    int Port() const { return port; }

    struct Answer {
        int status = 200;
        std::string body;
    };
    // Path (without query) -> answer; unset paths answer 404.
    void Set(const std::string& path, Answer answer);
    // Every request target (path and query) in arrival order.
    std::vector<std::string> Targets() const;

    // The usual game: /game gives parameters pointing at /cdn, whose files are current
    // for frame and dictionary.
    void ServeGame(const std::string& cdnUrl, const std::string& frame,
                   const std::string& dictionary);
    std::string GameXml(const std::string& cdnUrl) const;

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::vector<std::string> targets;
};

// The ordered trace every stand-in writes into.
struct CallLog {
    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

class TestApp : public launcher::ILoadingApp {
public:
    TestApp(CallLog& log, std::string cacheDir);
    ~TestApp() override;
    const LauncherConfig& Configuration() const override { return config; }
    std::string CacheDir() const override { return cacheDir; }
    void SetCdnAddress(const std::string& address) override;
    std::string CdnAddress() const override { return cdnAddress; }
    void SetFlashVars(const std::string& vars) override { flashVars = vars; }
    void SetEnterGame(bool value) override;
    void RequestUrl(int id, const std::string& url) override;
    void DispatchResponses() override;
    std::u16string MessageCaption() const override { return u"Launcher"; }

    // Where the router delivers answers 1 to 5.
    void SetLoadingSink(launcher::HttpRequestRouter::LoadingSink sink) {
        router.SetLoadingSink(std::move(sink));
    }
    std::vector<std::pair<int, std::string>> Requests() const;
    bool RequestedId(int id) const;

    LauncherConfig config;
    std::string cacheDir;
    std::string cdnAddress;
    std::string flashVars;
    bool enterGame = false;

private:
    CallLog& log;
    launcher::HttpRequestRouter router;
    mutable std::mutex mutex;
    std::vector<std::pair<int, std::string>> requests;
};

// The real FileServer, with every call written to the trace.
class RecordingServer : public launcher::ILoadingResourceServer {
public:
    explicit RecordingServer(CallLog& trace) : log(trace) {}
    int Start(int port) override;
    void StartProcessing() override;
    void LoadHashDictionary(const std::string& path) override;
    void SetLocalRoot(const std::string& path) override;
    void SetResourceBase(const std::string& address) override;
    int boundPort = 0;

private:
    launcher::FileServerResourceServer real;
    CallLog& log;
};

class RecordingView : public launcher::ILoadingView {
public:
    explicit RecordingView(CallLog& trace) : log(trace) {}
    void StopTimer() override { log.Add("StopTimer"); }
    void Close() override { log.Add("Close"); }
    void RepaintNow() override { ++repaints; }
    void TipChanged() override {}
    void ProgressChanged(int position) override { progress = position; }
    int repaints = 0;
    int progress = 0;

private:
    CallLog& log;
};

}  // namespace loadingtest
