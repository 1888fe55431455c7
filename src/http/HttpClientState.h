#pragma once
// What the client's threads share. Each queue has a lock of its own and no two of them
// are ever held together; lists move between threads as whole arrays under the lock.
#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"
#include "http/ManualResetEvent.h"
#include "orblib/container/CBaseList.h"
#include "orblib/sync/CCSLock.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace launcher {

using RequestList = orblib::container::CBaseList<CCurlHttpRequest*>;
using ResponseList = orblib::container::CBaseList<CCurlHttpResponse*>;

struct HttpClientState {
    // Only the transfer worker touches these between preparation and release, so the
    // DNS share needs no lock callbacks.
    std::array<CURL*, CCurlHttpClient::kMaxParallelTransfers> handles{};
    CURLSH* share = nullptr;
    CURLM* multi = nullptr;
    bool globalInitDone = false;

    orblib::sync::lock::CCSLock pendingLock;
    RequestList pendingQueue;
    orblib::sync::lock::CCSLock completedLock;
    ResponseList completedQueue;
    orblib::sync::lock::CCSLock writerLock;
    ResponseList writerQueue;

    std::atomic<int32_t> stopFlag{0};
    std::atomic<int32_t> workerRunning{0};
    std::atomic<int32_t> writerRunning{0};
    std::atomic<int32_t> started{0};
    // Set by Shutdown when the worker's batch outlives the wait for it: the batch is
    // cut short so that no handle is released under a running transfer.
    std::atomic<int32_t> abortTransfers{0};

    std::atomic<long> connectTimeoutMs{40 * 1000};
    std::atomic<long> totalTimeoutMs{60 * 1000};
    std::atomic<long> threadWaitMs{5000};

    // Signalled by each thread when it has started and again when it has ended.
    ManualResetEvent workerEvent;
    ManualResetEvent writerEvent;
    // Wakes the idle disk writer when there is something to write or it must stop.
    ManualResetEvent writerWake;
    std::thread worker;
    std::thread writer;
};

// Flags change only by compare-exchange, as the threads that poll them expect.
inline bool ExchangeFlag(std::atomic<int32_t>& flag, int32_t from, int32_t to) {
    return flag.compare_exchange_strong(from, to);
}

// Appends every entry of from to to, in order, and empties from (its storage stays).
template <typename T>
void MoveAllItems(orblib::container::CBaseList<T>& from, orblib::container::CBaseList<T>& to) {
    for (int32_t i = 0; i < from.Count(); ++i) to.Add(from[i]);
    from.SetCount(0);
}

// Destroys the response, then its request.
void DestroyResponse(CCurlHttpResponse* response);

void RunTransferWorker(HttpClientState& state);
void RunDiskWriter(HttpClientState& state);

}  // namespace launcher
