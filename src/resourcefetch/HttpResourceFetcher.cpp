#include "resourcefetch/HttpResourceFetcher.h"

#include "http/CCurlHttpClient.h"
#include "orblib/string/TextConversion.h"

#include <memory>

namespace launcher {
namespace {

// The completion travels inside the request, so it is destroyed with it also when the
// client drops the request unanswered.
class FetchRequest : public CCurlHttpRequest {
public:
    explicit FetchRequest(IResourceFetcher::Completion completion) : done(std::move(completion)) {}
    IResourceFetcher::Completion done;
};

void OnFetchDone(void* /*fetcher*/, CCurlHttpResponse* response) {
    // Only FetchRequests carry this callback.
    auto* request = static_cast<FetchRequest*>(response->GetRequest());
    if (!request || !request->done) return;
    const FetchedResource result{response->Succeeded(), response->GetBody(),
                                 static_cast<std::size_t>(response->GetBodyLength())};
    request->done(result);
}

}  // namespace

HttpResourceFetcher& HttpResourceFetcher::Shared() {
    static HttpResourceFetcher fetcher;
    return fetcher;
}

bool HttpResourceFetcher::Fetch(ResourceFetch fetch, Completion done) {
    CCurlHttpClient* client = CCurlHttpClient::GetInstance();
    if (!client) return false;
    auto request = std::make_unique<FetchRequest>(std::move(done));
    request->SetMethod(kHttpGet);
    request->SetUrl(std::move(fetch.url));
    if (fetch.savePath.empty())
        request->SetSaveToFile(false);
    else
        request->SetSavePath(orblib::string::Utf8ToUtf16Replacing(fetch.savePath));
    // The client only calls back when userData is set.
    request->SetCallback(this, &OnFetchDone);
    // A refused request (the client is shutting down) is destroyed by the client, and
    // its completion with it.
    return client->AddRequest(request.release()) == 0;
}

void HttpResourceFetcher::DeliverFinished() {
    if (CCurlHttpClient* client = CCurlHttpClient::GetInstance()) client->DispatchResponses();
}

}  // namespace launcher
