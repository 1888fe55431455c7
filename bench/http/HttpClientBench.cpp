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

void CountResponse(void* data, CCurlHttpResponse* response)
{
    auto* counter = static_cast<Counter*>(data);
    counter->bytes += response->body.size();
    if (response->Succeeded())
        ++counter->succeeded;
    ++counter->done;
}

std::string FileUrl(int port, int index)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/file/" + std::to_string(index);
}

Outcome FetchThroughClient(CCurlHttpClient& client, int port, int files)
{
    Counter counter;
    const auto begin = Clock::now();
    for (int i = 0; i < files; ++i) {
        auto* request = new CCurlHttpRequest();
        request->SetMethod(kHttpGet);
        request->SetUrl(FileUrl(port, i));
        request->SetSaveToFile(false);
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

size_t AppendSize(char*, size_t size, size_t count, void* total)
{
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

// Ten easy handles on one multi handle; a handle that finishes starts the next file at
// once, so ten transfers are always in flight.
Outcome FetchUnbatched(int port, int files)
{
    constexpr int kParallel = 10;
    CURLM* multi = curl_multi_init();
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    std::vector<CURL*> handles(kParallel);
    std::vector<size_t> received(kParallel, 0);
    int next = 0;
    int succeeded = 0;
    size_t bytes = 0;
    auto startNext = [&](int slot) {
        if (next >= files)
            return;
        CURL* handle = handles[static_cast<size_t>(slot)];
        received[static_cast<size_t>(slot)] = 0;
        curl_easy_setopt(handle, CURLOPT_URL, FileUrl(port, next++).c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received[static_cast<size_t>(slot)]);
        curl_multi_add_handle(multi, handle);
    };
    for (int slot = 0; slot < kParallel; ++slot) {
        CURL* handle = curl_easy_init();
        handles[static_cast<size_t>(slot)] = handle;
        curl_easy_setopt(handle, CURLOPT_SHARE, share);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendSize);
        curl_easy_setopt(handle, CURLOPT_PRIVATE, reinterpret_cast<void*>(intptr_t(slot)));
    }

    const auto begin = Clock::now();
    for (int slot = 0; slot < kParallel; ++slot)
        startNext(slot);
    int running = 1;
    int done = 0;
    while (done < files) {
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* handle = message->easy_handle;
            void* slotPointer = nullptr;
            curl_easy_getinfo(handle, CURLINFO_PRIVATE, &slotPointer);
            const int slot = static_cast<int>(reinterpret_cast<intptr_t>(slotPointer));
            long code = 0;
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
            if (message->data.result == CURLE_OK && code == 200)
                ++succeeded;
            bytes += received[static_cast<size_t>(slot)];
            ++done;
            curl_multi_remove_handle(multi, handle);
            startNext(slot);
        }
        if (done < files)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

    for (CURL* handle : handles)
        curl_easy_cleanup(handle);
    curl_share_cleanup(share);
    curl_multi_cleanup(multi);
    return {seconds, succeeded, bytes};
}

void Print(const char* name, const Outcome& outcome, int files)
{
    std::printf("%-28s %6d/%d ok  %8.3f s  %9.1f files/s  %8.2f MiB/s\n", name, outcome.succeeded,
                files, outcome.seconds, files / outcome.seconds,
                outcome.bytes / outcome.seconds / (1024.0 * 1024.0));
}

}  // namespace

int main(int argc, char** argv)
{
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
    while (!server.is_running())
        std::this_thread::yield();

    curl_global_init(CURL_GLOBAL_ALL);
    CCurlHttpClient* client = CCurlHttpClient::GetInstance();
    if (!client || !client->Start()) {
        std::fprintf(stderr, "the HTTP client did not start\n");
        return 1;
    }

    std::printf("%d files of %zu bytes from 127.0.0.1, best of %d rounds each\n", files, fileSize,
                rounds);
    // Warm both sides up (connections, DNS cache), then alternate the measured rounds.
    FetchUnbatched(port, 20);
    FetchThroughClient(*client, port, 20);
    Outcome bestUnbatched;
    Outcome bestClient;
    for (int round = 0; round < rounds; ++round) {
        const Outcome unbatched = FetchUnbatched(port, files);
        const Outcome batched = FetchThroughClient(*client, port, files);
        if (round == 0 || unbatched.seconds < bestUnbatched.seconds)
            bestUnbatched = unbatched;
        if (round == 0 || batched.seconds < bestClient.seconds)
            bestClient = batched;
    }
    Print("libcurl multi, unbatched", bestUnbatched, files);
    Print("CCurlHttpClient, batched", bestClient, files);
    std::printf("ratio (client / unbatched): %.1f %%\n",
                100.0 * bestUnbatched.seconds / bestClient.seconds);

    CCurlHttpClient::Shutdown();
    curl_global_cleanup();
    server.stop();
    serving.join();
    const bool complete = bestUnbatched.succeeded == files && bestClient.succeeded == files;
    return complete ? 0 : 1;
}
