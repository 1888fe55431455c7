#pragma once
// The application's own requests: each carries its request number in the request's tag,
// and its answer goes back by that number to the self-update (6 and 7) or to the loading
// dialog (every other number). The application owns one router, sets the two sinks while
// their receivers exist and clears them before those go away.
#include <functional>
#include <mutex>
#include <string>

#include "loading/LoadingRequests.h"

class CCurlHttpRequest;
class CCurlHttpResponse;

namespace launcher {

// The self-update's numbers (CLauncherUpdater asks under these); 1 to 5 are the
// loading steps' (loading/LoadingRequests.h).
inline constexpr int kRequestVersionFile = 6;
inline constexpr int kRequestNewExecutable = 7;

// True for the numbers whose answers belong to the self-update.
bool IsUpdaterRequest(int id);

class HttpRequestRouter {
public:
    using UpdaterSink = std::function<void(int id, bool succeeded, const char* body, int length)>;
    using LoadingSink =
        std::function<void(int id, bool succeeded, const char* body, int length, const char* url)>;

    // An empty function clears the sink; answers for a missing sink are dropped.
    void SetUpdaterSink(UpdaterSink sink);
    void SetLoadingSink(LoadingSink sink);

    // The request RequestUrl hands over: GET of url, kept in memory only, answered on the
    // dispatching thread, tag = id, empty tag text, context words 0, routed back to this
    // router. The caller owns the result until it hands it to the client.
    CCurlHttpRequest* BuildRequest(int id, const std::string& url);

    // Builds the request and hands it to the HTTP client; nothing happens without a
    // client. The client's answer to AddRequest is not needed: a refused request is
    // destroyed by the client and its answer never comes.
    void RequestUrl(int id, const std::string& url);

    // Routes one finished transfer by its request number; runs on the dispatching thread.
    void OnHttpResponse(CCurlHttpResponse* response);

    // The completion callback of the requests built here (userData is the router).
    static void OnHttpResponseCallback(void* userData, CCurlHttpResponse* response);

private:
    std::mutex sinkMutex_;
    UpdaterSink updaterSink_;
    LoadingSink loadingSink_;
};

}  // namespace launcher
