/*
 * Builds in-memory GET requests that carry a request number, hands them to the shared HTTP client,
 * and routes each finished response back by that number. Numbers 6 and 7 go to the updater sink;
 * every other number goes to the loading sink, along with the request's URL. Both sinks are set
 * from outside and guarded by one mutex. A response copies the current sink under the lock and
 * calls it after the lock is released.
 */
#include "app/HttpRequestRouter.h"

#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"

namespace launcher {

// Only 6 and 7 count; any other number, including 0 or a negative one, is routed to the loading
// sink.
bool IsUpdaterRequest(int id) { return id == kRequestVersionFile || id == kRequestNewExecutable; }

void HttpRequestRouter::SetUpdaterSink(UpdaterSink sink) {
    std::lock_guard<std::mutex> guard(sinkMutex_);
    updaterSink_ = std::move(sink);
}

void HttpRequestRouter::SetLoadingSink(LoadingSink sink) {
    std::lock_guard<std::mutex> guard(sinkMutex_);
    loadingSink_ = std::move(sink);
}

CCurlHttpRequest* HttpRequestRouter::BuildRequest(int id, const std::string& url) {
    auto* request = new CCurlHttpRequest();
    request->SetMethod(kHttpGet);
    request->SetUrl(url);
    request->SetCallOnWorker(false);
    request->SetSaveToFile(false);
    request->SetContext(id, std::string(), 0, 0, 0);
    // The callback receives this router as userData, so the router must still exist when the
    // answer comes back.
    request->SetCallback(this, &HttpRequestRouter::OnHttpResponseCallback);
    return request;
}

void HttpRequestRouter::RequestUrl(int id, const std::string& url) {
    CCurlHttpClient* client = CCurlHttpClient::GetInstance();
    // Without a client the request is never built, so no answer ever reaches a sink.
    if (!client) return;
    client->AddRequest(BuildRequest(id, url));
}

void HttpRequestRouter::OnHttpResponse(CCurlHttpResponse* response) {
    // A response without its request cannot be routed and is ignored.
    if (!response || !response->GetRequest()) return;
    const CCurlHttpRequest& request = *response->GetRequest();
    const int id = request.tag;
    // Copied out so that a sink may show a message box (whose loop dispatches again)
    // or clear itself without the router's lock held.
    if (IsUpdaterRequest(id)) {
        UpdaterSink sink;
        {
            // std::mutex is not recursive, so calling the sink while it is held would deadlock a
            // sink that calls SetUpdaterSink or SetLoadingSink.
            std::lock_guard<std::mutex> guard(sinkMutex_);
            sink = updaterSink_;
        }
        if (sink) sink(id, response->Succeeded(), response->GetBody(), response->GetBodyLength());
        return;
    }
    LoadingSink sink;
    {
        std::lock_guard<std::mutex> guard(sinkMutex_);
        sink = loadingSink_;
    }
    if (sink)
        sink(id, response->Succeeded(), response->GetBody(), response->GetBodyLength(),
             request.url.c_str());
}

// The static trampoline whose address BuildRequest registers; it forwards to the member
// OnHttpResponse.
void HttpRequestRouter::OnHttpResponseCallback(void* userData, CCurlHttpResponse* response) {
    static_cast<HttpRequestRouter*>(userData)->OnHttpResponse(response);
}

}  // namespace launcher
