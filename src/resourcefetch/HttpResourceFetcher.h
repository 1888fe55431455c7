#pragma once
// The resource server's fetcher over the process-wide HTTP client: each fetch is a GET
// whose successful body the client's disk writer stores as a cache file, and the
// completions run wherever DeliverFinished dispatches the client's answers.
#include "fileserver/IResourceFetcher.h"

namespace launcher {

class HttpResourceFetcher : public IResourceFetcher {
public:
    // The one fetcher of the process; it holds no state of its own, so it lives as long
    // as the program and may be handed to the server at any time.
    static HttpResourceFetcher& Shared();

    // False without an HTTP client (it could not be prepared) or when the client is
    // shutting down.
    bool Fetch(ResourceFetch fetch, Completion done) override;
    // The client's DispatchResponses: delivers every finished transfer, not only fetches,
    // as the one thread that dispatches after loading has handed over.
    void DeliverFinished() override;
};

}  // namespace launcher
