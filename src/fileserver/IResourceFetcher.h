#pragma once
// How the resource server fetches a file it cannot answer from the cache. The server
// knows nothing of HTTP: the application (and the headless serve command) hands it a
// fetcher over the HTTP client, and tests hand it one of their own.
#include <cstddef>
#include <functional>
#include <string>

namespace launcher {

struct ResourceFetch {
    std::string url;
    // Where a successful body is stored as a cache file (UTF-8); empty: nowhere.
    std::string savePath;
};

struct FetchedResource {
    bool succeeded = false;
    // Exactly the bytes received; valid only while the completion runs.
    const char* body = nullptr;
    std::size_t length = 0;
};

class IResourceFetcher {
public:
    using Completion = std::function<void(const FetchedResource&)>;

    virtual ~IResourceFetcher() = default;

    // Starts fetching and returns at once, from the server's service thread. done runs
    // later, inside DeliverFinished; a fetch that ends without an answer (the fetcher
    // shuts down first) drops done without calling it. False when the fetch could not
    // start at all (done is dropped then too).
    [[nodiscard]] virtual bool Fetch(ResourceFetch fetch, Completion done) = 0;

    // Runs the completions of the fetches that have ended, on the calling thread: the
    // server calls it on every pass of its service loop.
    virtual void DeliverFinished() = 0;
};

}  // namespace launcher
