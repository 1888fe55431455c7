#pragma once
// What the client's threads share. Each queue has a lock of its own and no two of them
// are ever held together; lists move between threads as whole arrays under the lock.
// Every request and response is owned by exactly one list (or one batch slot) at a time,
// so whatever list a thread drops on its way out frees what it holds.
#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"
#include "http/ManualResetEvent.h"
#include "orblib/sync/CCSLock.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace launcher {

// Destroys the response, then the request it answers: a response owns its request from
// the moment its transfer starts.
struct ResponseDeleter {
    void operator()(CCurlHttpResponse* response) const;
};

using RequestPtr = std::unique_ptr<CCurlHttpRequest>;
using ResponsePtr = std::unique_ptr<CCurlHttpResponse, ResponseDeleter>;
using RequestList = std::vector<RequestPtr>;
using ResponseList = std::vector<ResponsePtr>;

// A response for request, taking it over.
ResponsePtr MakeResponse(RequestPtr request);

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

    std::atomic<long> connectTimeoutMs{40L * 1000};
    std::atomic<long> totalTimeoutMs{60L * 1000};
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
void MoveAllItems(std::vector<T>& from, std::vector<T>& to) {
    for (T& item : from) to.push_back(std::move(item));
    from.clear();
}

void RunTransferWorker(HttpClientState& state);
void RunDiskWriter(HttpClientState& state);

}  // namespace launcher
