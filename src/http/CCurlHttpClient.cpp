/*
 * Implements the process-wide HTTP client around one shared HttpClientState. GetInstance creates
 * the single client lazily and prepares its libcurl easy handles, DNS share and multi handle.
 * Start launches the transfer worker and disk writer threads, AddRequest feeds the pending queue,
 * and DispatchResponses drains the completed queue on the caller's thread. Dispatch runs
 * callbacks, then passes successful saved bodies to the writer queue and destroys the rest.
 * Shutdown sets the stop flag, joins both threads, empties every queue and deletes the client.
 */
#include "http/CCurlHttpClient.h"

#include <algorithm>

#include "http/HttpClientState.h"
#include "orblib/Clock.h"
#include "orblib/Log.h"

#include <chrono>
#include <mutex>

using launcher::ExchangeFlag;
using launcher::HttpClientState;
using orblib::sync::lock::CLockGuard;

namespace {

constexpr long kDnsCacheSeconds = 259200;  // three days
// Dispatch passes at or above this many milliseconds are logged.
constexpr uint64_t kSlowDispatchMs = 2;

// The mutex serialises creation and destruction; the atomic pointer lets GetInstance return an
// existing client without locking.
std::mutex instanceMutex;
std::atomic<CCurlHttpClient*> instance{nullptr};
// Guarded by instanceMutex. A client whose libcurl could not be prepared stays unusable.
bool preparationFailed = false;

}  // namespace

namespace launcher {

// A response only points at its request, so both are deleted here; the request goes second, after
// the response that refers to it.
void ResponseDeleter::operator()(CCurlHttpResponse* response) const {
    CCurlHttpRequest* request = response->request;
    delete response;
    delete request;
}

// Ownership moves from the request pointer into the response, which the deleter later frees
// together.
ResponsePtr MakeResponse(RequestPtr request) {
    return ResponsePtr(new CCurlHttpResponse(request.release()));
}

}  // namespace launcher

// Only the state is built here; libcurl is not touched until Prepare.
CCurlHttpClient::CCurlHttpClient() : state_(std::make_unique<HttpClientState>()) {}

// Release checks each member, so a partly prepared client from a failed Prepare is cleaned up too.
CCurlHttpClient::~CCurlHttpClient() { Release(); }

CCurlHttpClient* CCurlHttpClient::GetInstance() {
    if (CCurlHttpClient* client = instance.load(std::memory_order_acquire)) return client;
    std::lock_guard<std::mutex> guard(instanceMutex);
    if (CCurlHttpClient* client = instance.load(std::memory_order_acquire)) return client;
    // Once preparation has failed, every later call returns null without retrying.
    if (preparationFailed) return nullptr;
    std::unique_ptr<CCurlHttpClient> client(new CCurlHttpClient());
    if (!client->Prepare()) {
        preparationFailed = true;
        return nullptr;
    }
    // Published only after Prepare succeeded, so the lock-free read never sees a half-prepared
    // client.
    instance.store(client.get(), std::memory_order_release);
    return client.release();
}

// Any failure returns at once and leaves what was made so far for the destructor; the first handle
// also creates the share that lets every handle use one DNS cache.
bool CCurlHttpClient::Prepare() {
    HttpClientState& s = *state_;
    // The flag is recorded only on success, so Release pairs curl_global_cleanup with a successful
    // init.
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return false;
    s.globalInitDone = true;
    for (size_t i = 0; i < s.handles.size(); ++i) {
        CURL* handle = curl_easy_init();
        if (!handle) return false;
        s.handles[i] = handle;
        if (curl_easy_setopt(handle, CURLOPT_TIMEOUT, kDefaultTotalTimeoutSeconds) != CURLE_OK ||
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kDefaultConnectTimeoutSeconds) !=
                CURLE_OK)
            return false;
        if (i == 0) {
            s.share = curl_share_init();
            if (!s.share ||
                curl_share_setopt(s.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK)
                return false;
        }
        // NOSIGNAL: libcurl must not use signals for its time-outs in a process with
        // several threads.
        if (curl_easy_setopt(handle, CURLOPT_SHARE, s.share) != CURLE_OK ||
            curl_easy_setopt(handle, CURLOPT_DNS_CACHE_TIMEOUT, kDnsCacheSeconds) != CURLE_OK ||
            curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) != CURLE_OK)
            return false;
    }
    s.multi = curl_multi_init();
    return s.multi != nullptr;
}

// Easy handles go first so the share is no longer attached to any handle when it is cleaned up.
void CCurlHttpClient::Release() {
    HttpClientState& s = *state_;
    for (CURL*& handle : s.handles) {
        if (handle) curl_easy_cleanup(handle);
        handle = nullptr;
    }
    if (s.share) curl_share_cleanup(s.share);
    s.share = nullptr;
    if (s.multi) curl_multi_cleanup(s.multi);
    s.multi = nullptr;
    if (s.globalInitDone) curl_global_cleanup();
    s.globalInitDone = false;
}

bool CCurlHttpClient::Start() {
    HttpClientState& s = *state_;
    // Only the call that flips started from 0 to 1 proceeds; a second Start returns false and
    // changes nothing.
    if (!ExchangeFlag(s.started, 0, 1)) return false;
    ExchangeFlag(s.stopFlag, 1, 0);
    // Events are reset before the threads exist, so the waits below see only signals from these
    // new threads.
    s.workerEvent.Reset();
    s.writerEvent.Reset();
    s.writerWake.Reset();
    s.worker = std::thread(launcher::RunTransferWorker, std::ref(s));
    s.writer = std::thread(launcher::RunDiskWriter, std::ref(s));
    // A thread that does not report in time is not waited for any longer.
    const std::chrono::milliseconds wait(s.threadWaitMs.load());
    s.workerEvent.WaitFor(wait);
    s.writerEvent.WaitFor(wait);
    // Reset again after the waits, so Shutdown's waits need a fresh signal.
    s.workerEvent.Reset();
    s.writerEvent.Reset();
    return true;
}

int CCurlHttpClient::AddRequest(CCurlHttpRequest* handedOver) {
    // Refused requests are the client's too: callers hand them over and forget them.
    launcher::RequestPtr request(handedOver);
    if (!request) return -1;
    HttpClientState& s = *state_;
    CLockGuard guard(&s.pendingLock);
    // Checked under pendingLock, so no request can join the queue once Shutdown has cleared it
    // under the same lock.
    if (s.stopFlag.load() != 0) return 1;
    s.pendingQueue.push_back(std::move(request));
    return 0;
}

void CCurlHttpClient::DispatchResponses() {
    HttpClientState& s = *state_;
    if (s.stopFlag.load() != 0 || s.started.load() == 0) return;
    const uint64_t begin = orblib::GetTickCount64ms();

    // This call's own list: a callback may re-enter dispatch (a message box runs a
    // nested loop whose timer keeps pumping), and the inner call must only see what it
    // takes itself.
    launcher::ResponseList working;
    {
        CLockGuard guard(&s.completedLock);
        // Only the move happens under the lock; callbacks run unlocked and may call AddRequest or
        // re-enter dispatch.
        launcher::MoveAllItems(s.completedQueue, working);
    }
    for (const launcher::ResponsePtr& response : working) {
        CCurlHttpRequest* request = response->request;
        // Both userData and onComplete must be set; a request without userData completes silently.
        if (request && request->userData && request->onComplete)
            request->onComplete(request->userData, response.get());
    }
    bool queuedForWriter = false;
    {
        CLockGuard guard(&s.writerLock);
        std::reverse(working.begin(), working.end());
        for (launcher::ResponsePtr& response : working) {
            // Moving a response leaves a null entry in working, which clear skips; only successful
            // saveToFile responses reach the writer.
            if (response->request && response->request->saveToFile && response->succeeded) {
                s.writerQueue.push_back(std::move(response));
                queuedForWriter = true;
            }
        }
        // What was not queued for the writer is destroyed here, with its request.
        working.clear();
    }
    // The writer is woken only when this pass added work, after the lock has been released.
    if (queuedForWriter) s.writerWake.Set();

    const uint64_t elapsed = orblib::GetTickCount64ms() - begin;
    if (elapsed >= kSlowDispatchMs)
        orblib::Log(orblib::kLogInfo, u"time response=%d", static_cast<int>(elapsed));
}

void CCurlHttpClient::SetTimeoutsMs(long connectMs, long totalMs) {
    state_->connectTimeoutMs.store(connectMs);
    state_->totalTimeoutMs.store(totalMs);
}

void CCurlHttpClient::SetThreadWaitMs(long waitMs) { state_->threadWaitMs.store(waitMs); }

bool CCurlHttpClient::IsStopping() const { return state_->stopFlag.load() != 0; }

// Static, so it can be called without a pointer; it acts on whatever client the instance pointer
// holds.
void CCurlHttpClient::Shutdown() {
    CCurlHttpClient* client = instance.load(std::memory_order_acquire);
    if (!client) return;
    HttpClientState& s = *client->state_;
    // Setting stop first makes AddRequest refuse new requests and DispatchResponses return at once
    // while the threads wind down.
    ExchangeFlag(s.stopFlag, 0, 1);

    // Both threads are joined even when they overrun their wait: they use the queues
    // and handles released below.
    const std::chrono::milliseconds wait(s.threadWaitMs.load());
    if (s.writer.joinable()) {
        // The wake lets a writer waiting for work notice the stop flag.
        s.writerWake.Set();
        s.writerEvent.WaitFor(wait);
        s.writer.join();
    }
    if (s.worker.joinable()) {
        // If the worker does not report within the wait, abortTransfers makes its running batch
        // fail so that join can return.
        if (!s.workerEvent.WaitFor(wait)) s.abortTransfers.store(1);
        s.worker.join();
    }

    {
        // Requests still queued are destroyed here without their callbacks ever running.
        CLockGuard guard(&s.pendingLock);
        s.pendingQueue.clear();
    }
    {
        CLockGuard guard(&s.completedLock);
        s.completedQueue.clear();
    }
    {
        CLockGuard guard(&s.writerLock);
        s.writerQueue.clear();
    }

    // Clearing the pointer under the mutex makes the next GetInstance build and prepare a new
    // client; the delete runs Release.
    std::lock_guard<std::mutex> guard(instanceMutex);
    instance.store(nullptr, std::memory_order_release);
    delete client;
}
