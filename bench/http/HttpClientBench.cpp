// Throughput of the batched client against libcurl's multi interface keeping ten
// transfers running without batches, both fetching the same files from one loopback
// server in the same run.
//
//   http_bench [files] [file size in bytes] [rounds]
#include "http/CCurlHttpClient.h"

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Outcome {
    double seconds = 0;
    int succeeded = 0;
    size_t bytes = 0;
};

struct Counter {
    std::atomic<int> done{0};
    std::atomic<int> succeeded{0};
    std::atomic<size_t> bytes{0};
};

void CountResponse(void* data, CCurlHttpResponse* response) {
    auto* counter = static_cast<Counter*>(data);
    counter->bytes += response->body.size();
    if (response->Succeeded()) ++counter->succeeded;
    ++counter->done;
}

std::string FileUrl(int port, int index) {
    return "http://127.0.0.1:" + std::to_string(port) + "/file/" + std::to_string(index);
}

// With onWorker the callbacks run on the transfer worker as each batch ends, which
// measures the batched transfers alone; otherwise the answers travel the usual way,
// through the hand-over (at most every 100 ms) and DispatchResponses.
Outcome FetchThroughClient(CCurlHttpClient& client, int port, int files, bool onWorker) {
    Counter counter;
    const auto begin = Clock::now();
    for (int i = 0; i < files; ++i) {
        auto* request = new CCurlHttpRequest();
        request->SetMethod(kHttpGet);
        request->SetUrl(FileUrl(port, i));
        request->SetSaveToFile(false);
        request->SetCallOnWorker(onWorker);
        request->SetCallback(&counter, &CountResponse);
        client.AddRequest(request);
    }
    // The resource server pumps on every pass of its service loop; a short pause here
    // stands in for the rest of that loop.
    while (counter.done.load() < files) {
        client.DispatchResponses();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {std::chrono::duration<double>(Clock::now() - begin).count(), counter.succeeded.load(),
            counter.bytes.load()};
}

size_t AppendSize(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

// Ten easy handles on one multi handle; a handle that finishes starts the next file at
// once, so ten transfers are always in flight. Kept for the whole run so that, like the
// client, it reuses its connections from one round to the next.
class UnbatchedFetcher {
public:
    static constexpr int kParallel = 10;

    UnbatchedFetcher()
        : multi_(curl_multi_init()),
          share_(curl_share_init()),
          handles_(kParallel),
          received_(kParallel, 0) {
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        for (int slot = 0; slot < kParallel; ++slot) {
            CURL* handle = curl_easy_init();
            handles_[Index(slot)] = handle;
            curl_easy_setopt(handle, CURLOPT_SHARE, share_);
            curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendSize);
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received_[Index(slot)]);
            curl_easy_setopt(handle, CURLOPT_PRIVATE, reinterpret_cast<void*>(intptr_t(slot)));
        }
    }
    ~UnbatchedFetcher() {
        for (CURL* handle : handles_) curl_easy_cleanup(handle);
        curl_share_cleanup(share_);
        curl_multi_cleanup(multi_);
    }

    Outcome Fetch(int port, int files) {
        int next = 0;
        int succeeded = 0;
        int done = 0;
        size_t bytes = 0;
        auto startNext = [&](int slot) {
            if (next >= files) return;
            CURL* handle = handles_[Index(slot)];
            received_[Index(slot)] = 0;
            curl_easy_setopt(handle, CURLOPT_URL, FileUrl(port, next++).c_str());
            curl_multi_add_handle(multi_, handle);
        };
        const auto begin = Clock::now();
        for (int slot = 0; slot < kParallel; ++slot) startNext(slot);
        while (done < files) {
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* handle = message->easy_handle;
                void* slotPointer = nullptr;
                curl_easy_getinfo(handle, CURLINFO_PRIVATE, &slotPointer);
                const int slot = static_cast<int>(reinterpret_cast<intptr_t>(slotPointer));
                long code = 0;
                curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
                if (message->data.result == CURLE_OK && code == 200) ++succeeded;
                bytes += received_[Index(slot)];
                ++done;
                curl_multi_remove_handle(multi_, handle);
                startNext(slot);
            }
            if (done < files) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
        }
        return {std::chrono::duration<double>(Clock::now() - begin).count(), succeeded, bytes};
    }

private:
    static size_t Index(int slot) { return static_cast<size_t>(slot); }

    CURLM* multi_;
    CURLSH* share_;
    std::vector<CURL*> handles_;
    std::vector<size_t> received_;
};

void Print(const char* name, const Outcome& outcome, int files) {
    std::printf("%-28s %6d/%d ok  %8.3f s  %9.1f files/s  %8.2f MiB/s\n", name, outcome.succeeded,
                files, outcome.seconds, files / outcome.seconds,
                outcome.bytes / outcome.seconds / (1024.0 * 1024.0));
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const size_t fileSize = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 16 * 1024;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (files <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: http_bench [files] [file size] [rounds]\n");
        return 2;
    }

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Without it the server's separate header and body writes meet delayed ACKs and
    // every transfer waits tens of milliseconds, whoever the client is.
    server.set_tcp_nodelay(true);
    // Both clients keep their connections; the server should not close them every few
    // requests.
    server.set_keep_alive_max_count(100000);
    const std::string content(fileSize, 'c');
    server.Get(R"(/file/(\d+))", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(content, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot bind a loopback port\n");
        return 1;
    }
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    curl_global_init(CURL_GLOBAL_ALL);
    CCurlHttpClient* client = CCurlHttpClient::GetInstance();
    if (!client || !client->Start()) {
        std::fprintf(stderr, "the HTTP client did not start\n");
        return 1;
    }

    std::printf("%d files of %zu bytes from 127.0.0.1, best of %d rounds each\n", files, fileSize,
                rounds);
    // Warm both sides up (connections, DNS cache), then alternate the measured rounds.
    UnbatchedFetcher unbatched;
    unbatched.Fetch(port, 20);
    FetchThroughClient(*client, port, 20, false);
    Outcome bestUnbatched;
    Outcome bestClient;
    Outcome bestOnWorker;
    auto keepBest = [](Outcome& best, const Outcome& outcome, int round) {
        if (round == 0 || outcome.seconds < best.seconds) best = outcome;
    };
    for (int round = 0; round < rounds; ++round) {
        keepBest(bestUnbatched, unbatched.Fetch(port, files), round);
        keepBest(bestClient, FetchThroughClient(*client, port, files, false), round);
        keepBest(bestOnWorker, FetchThroughClient(*client, port, files, true), round);
    }
    Print("libcurl multi, unbatched", bestUnbatched, files);
    Print("client, dispatched", bestClient, files);
    Print("client, callbacks on worker", bestOnWorker, files);
    std::printf("ratio dispatched / unbatched: %.1f %%\n",
                100.0 * bestUnbatched.seconds / bestClient.seconds);
    std::printf("ratio on worker / unbatched:  %.1f %%\n",
                100.0 * bestUnbatched.seconds / bestOnWorker.seconds);

    CCurlHttpClient::Shutdown();
    curl_global_cleanup();
    server.stop();
    serving.join();
    const bool complete = bestUnbatched.succeeded == files && bestClient.succeeded == files &&
                          bestOnWorker.succeeded == files;
    return complete ? 0 : 1;
}
