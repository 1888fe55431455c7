#pragma once
// The process-wide background HTTP client. Callers hand it requests from any thread; a
// transfer worker runs them in batches of at most ten on reused libcurl easy handles, and
// the owner delivers the answers on its own thread by calling DispatchResponses
// periodically. A disk writer thread stores successful bodies that a request asked to
// keep.
#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"

#include <memory>

namespace launcher {
struct HttpClientState;
}

class CCurlHttpClient {
public:
    static constexpr int kMaxParallelTransfers = 10;
    static constexpr long kDefaultConnectTimeoutSeconds = 40;
    static constexpr long kDefaultTotalTimeoutSeconds = 60;

    // Creates the client and prepares libcurl on the first call; later calls return the
    // same client. Null when libcurl could not be prepared (then for good).
    static CCurlHttpClient* GetInstance();

    // Starts the transfer worker and the disk writer. False when started already.
    [[nodiscard]] bool Start();

    // Queues the request; the client owns it in every case. Returns 0, or the non-zero
    // stop flag once Shutdown has begun, in which case the request is destroyed at once
    // (its callback never runs). Never blocks on a transfer; any thread may call it,
    // completion callbacks included.
    int AddRequest(CCurlHttpRequest* handedOver);

    // Delivers every finished transfer the worker has handed over, on the calling
    // thread. May be re-entered from inside a callback on the same thread; one thread at
    // a time otherwise.
    void DispatchResponses();

    // Stops both threads, releases libcurl and destroys the client; a later GetInstance
    // starts afresh. Does nothing when no client exists.
    static void Shutdown();

    // Applies to transfers set up from now on.
    void SetTimeoutsMs(long connectMs, long totalMs);

    // How long Start and Shutdown wait for each thread to report (5000 ms). A batch
    // still running when Shutdown's wait ends is cut short, its transfers failing.
    void SetThreadWaitMs(long waitMs);

    bool IsStopping() const;

    virtual ~CCurlHttpClient();

private:
    CCurlHttpClient();
    bool Prepare();
    void Release();

    std::unique_ptr<launcher::HttpClientState> state_;
};
