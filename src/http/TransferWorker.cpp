// The transfer worker: takes pending requests in batches of at most ten, runs each batch
// to its end on the multi interface and hands finished responses to the dispatcher.
#include "http/CCurlHttpClient.h"
#include "http/CurlTransfer.h"
#include "http/HttpClientState.h"
#include "orblib/Clock.h"
#include "orblib/Log.h"

#include <sys/select.h>

#include <algorithm>
#include <chrono>

namespace launcher {
namespace {

// Completed responses move to the shared queue at most once per this interval, and only between
// batches, so a long batch delays their delivery.
constexpr uint64_t kHandOverIntervalMs = 100;
constexpr auto kIdleWait = std::chrono::milliseconds(10);
// Used instead of select when libcurl reports no socket to wait on (maxFd stays -1).
constexpr auto kNoSocketWait = std::chrono::milliseconds(100);

// One transfer of a batch; slot i always runs on handles[i], which is how finished messages are
// matched back to their slots.
struct BatchSlot {
    // The response owns the request; request is a view of it for the set-up.
    ResponsePtr response;
    CCurlHttpRequest* request = nullptr;
    curl_slist* headerList = nullptr;
    // added means the handle is in the multi handle and must be removed again; done means libcurl
    // reported it finished, with result holding its code.
    bool added = false;
    bool done = false;
    CURLcode result = CURLE_FAILED_INIT;
};

void PrepareSlot(HttpClientState& state, int index, RequestPtr request, BatchSlot& slot) {
    // Taken before the request moves into the response, after which the request pointer is empty.
    slot.request = request.get();
    slot.response = MakeResponse(std::move(request));
    CURL* handle = state.handles[static_cast<size_t>(index)];
    // Loaded for each request, so a changed time-out applies from the next prepared transfer on.
    const TransferTimeouts timeouts{state.connectTimeoutMs.load(), state.totalTimeoutMs.load()};
    const TransferSetUp setUp =
        SetUpTransfer(handle, *slot.request, *slot.response, timeouts, &slot.headerList);
    if (setUp == TransferSetUp::kUnknownMethod) {
        orblib::Log(orblib::kLogError,
                    u"CCurlHttpClient: unkown request type, only GET and POSt are supported");
        // The slot stays unadded and completes as failed with this code, without any transfer.
        slot.result = CURLE_UNSUPPORTED_PROTOCOL;
        return;
    }
    // A half-configured handle could still point at an earlier transfer's address and
    // body, so it is not started; the request completes as failed.
    if (setUp == TransferSetUp::kOptionFailed) {
        slot.result = CURLE_FAILED_INIT;
        return;
    }
    if (curl_multi_add_handle(state.multi, handle) != CURLM_OK) {
        orblib::Log(orblib::kLogError, u"add handle error[%s]", slot.request->savePath.c_str());
        slot.result = CURLE_FAILED_INIT;
        return;
    }
    // Every added slot is removed from the multi handle in FinishSlot, so the same handle can be
    // added again in the next batch.
    slot.added = true;
}

// Runs until every transfer of the batch has ended (or Shutdown cuts it short).
void PerformBatch(HttpClientState& state) {
    int running = 0;
    curl_multi_perform(state.multi, &running);
    while (running > 0) {
        // Leaves with transfers unfinished; FinishSlot then marks them aborted and removes them.
        if (state.abortTransfers.load()) return;
        fd_set readSet;
        fd_set writeSet;
        fd_set errorSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&errorSet);
        int maxFd = -1;
        curl_multi_fdset(state.multi, &readSet, &writeSet, &errorSet, &maxFd);
        if (maxFd < 0) {
            std::this_thread::sleep_for(kNoSocketWait);
        } else {
            // This is 100 microseconds, so perform is called again almost at once while sockets
            // exist.
            timeval timeout{0, 100};
            // A failed select is simply followed by another perform and another try.
            select(maxFd + 1, &readSet, &writeSet, &errorSet, &timeout);
        }
        curl_multi_perform(state.multi, &running);
    }
}

void CollectResults(HttpClientState& state, BatchSlot* slots, int count) {
    int queued = 0;
    // Reads queued messages until none is left; messages other than CURLMSG_DONE are skipped.
    while (CURLMsg* message = curl_multi_info_read(state.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (int i = 0; i < count; ++i) {
            // Only added slots are compared, so a handle left out by a failed set-up is never
            // matched.
            if (slots[i].added && state.handles[static_cast<size_t>(i)] == message->easy_handle) {
                slots[i].result = message->data.result;
                slots[i].done = true;
            }
        }
    }
}

void FinishSlot(HttpClientState& state, int index, BatchSlot& slot, ResponseList& completed) {
    CCurlHttpResponse* response = slot.response.get();
    CURL* handle = state.handles[static_cast<size_t>(index)];
    if (slot.added) {
        // Added but never reported done means PerformBatch was cut short.
        if (!slot.done) slot.result = CURLE_ABORTED_BY_CALLBACK;
        long code = 0;
        const bool statusRead =
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK;
        // Without a readable status the code is 0, and success needs both CURLE_OK and status 200.
        response->statusCode = statusRead ? static_cast<int>(code) : 0;
        response->succeeded = IsSucceededTransfer(slot.result, statusRead, code);
        curl_multi_remove_handle(state.multi, handle);
    }
    response->transferResult = slot.result;
    // Freed for every slot, added or not, once the handle has left the multi handle.
    curl_slist_free_all(slot.headerList);
    slot.headerList = nullptr;

    CCurlHttpRequest* request = slot.request;
    // Such requests get their callback here on the worker thread; the response is destroyed as
    // soon as the callback returns, so the callback must not keep it.
    if (request->callOnWorker) {
        if (request->userData && request->onComplete)
            request->onComplete(request->userData, response);
        slot.response.reset();
        return;
    }
    completed.push_back(std::move(slot.response));
}

void RunBatch(HttpClientState& state, RequestList& pending, std::size_t& next,
              ResponseList& completed) {
    // Example: 23 pending with next at 20 gives a batch of 3; 25 pending with next at 0 gives
    // kMaxParallelTransfers.
    const int count = static_cast<int>(
        std::min<std::size_t>(CCurlHttpClient::kMaxParallelTransfers, pending.size() - next));
    BatchSlot slots[CCurlHttpClient::kMaxParallelTransfers];
    for (int i = 0; i < count; ++i) PrepareSlot(state, i, std::move(pending[next++]), slots[i]);
    // Once every request has been moved out, the emptied list is dropped so the worker refills it
    // from the shared queue.
    if (next >= pending.size()) {
        pending.clear();
        next = 0;
    }
    // The whole batch runs to its end before any result is collected, so one slow transfer holds
    // back the others' delivery.
    PerformBatch(state);
    CollectResults(state, slots, count);
    for (int i = 0; i < count; ++i) FinishSlot(state, i, slots[i], completed);
}

}  // namespace

void RunTransferWorker(HttpClientState& state) {
    // Only one worker loop runs at a time; a second call returns at once.
    if (!ExchangeFlag(state.workerRunning, 0, 1)) return;
    state.workerEvent.Set();

    RequestList pending;
    std::size_t next = 0;  // the oldest request not yet started
    ResponseList completed;
    uint64_t lastHandOver = 0;
    while (state.stopFlag.load() == 0) {
        if (next >= pending.size() && !pending.empty()) {
            pending.clear();
            next = 0;
        }
        // The shared queue is drained only when the local list is empty, so new requests wait
        // until the current list has been started.
        if (pending.empty()) {
            orblib::sync::lock::CLockGuard guard(&state.pendingLock);
            MoveAllItems(state.pendingQueue, pending);
        }
        const uint64_t now = orblib::GetTickCount64ms();
        // lastHandOver starts at 0, so the first hand-over happens at once.
        if (!completed.empty() && now - lastHandOver >= kHandOverIntervalMs) {
            lastHandOver = now;
            orblib::sync::lock::CLockGuard guard(&state.completedLock);
            MoveAllItems(completed, state.completedQueue);
        }
        if (pending.empty()) {
            std::this_thread::sleep_for(kIdleWait);
            continue;
        }
        RunBatch(state, pending, next, completed);
    }

    // Requests not started and responses not handed over go with their lists.
    pending.clear();
    completed.clear();
    // The flag is reset before the event is signalled, so a waiter woken by the event sees the
    // worker as ended.
    ExchangeFlag(state.workerRunning, 1, 0);
    state.workerEvent.Set();
}

}  // namespace launcher
