// The client against real loopback servers: answers, failures, batches, files, threads.
#include "ClientTestSupport.h"
#include "LoopbackServers.h"
#include "cacheformat/ResourceTransforms.h"

#include <atomic>

namespace httptest {
namespace {

using namespace std::chrono_literals;

// Byte i is (7i + 3) mod 256: byte 0 is 3, byte 1 is 10, byte 37 is 259 & 0xff = 3. Because 7 is
// odd, the bytes repeat every 256 positions.
std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return bytes;
}

// Scrambles at most the first 256 bytes, matching what the saved-file tests expect to find on
// disk.
std::string Scrambled(std::string bytes) {
    ScrambleWords(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 256)));
    return bytes;
}

// A content server with the answers most tests need, recording what it was sent.
class ContentServer {
public:
    ContentServer() {
        auto& routes = server_.Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<h1>not here</h1>", "text/html");
        });
        routes.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Answers with N pattern bytes, where N is the digits matched in the path.
        routes.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(PatternBytes(std::stoul(req.matches[1])), "application/octet-stream");
        });
        // Marks its arrival, then holds for up to 5 s until Release; the time-out and shutdown
        // tests rely on this hold.
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            slowArrived_ = true;
            released_.wait_for(lock, 5s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        routes.Get("/record", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("ok", "text/plain");
        });
        routes.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("got:" + req.body, "text/plain");
        });
        // Held until the client watched by HoldUntilStopping begins to stop.
        routes.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            heldArrived_ = true;
            CCurlHttpClient* client = stoppingClient_;
            lock.unlock();
            WaitUntil([&] { return client && client->IsStopping(); }, 5s);
            res.set_content("held", "text/plain");
        });
        // The first ten are held until all ten are in, which proves they run together.
        routes.Get(R"(/batch/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++batch_.arrived;
            ++batch_.running;
            batch_.maxRunning = std::max(batch_.maxRunning, batch_.running);
            if (req.matches[1] == "10") batch_.finishedBeforeEleventh = batch_.finished;
            batchChanged_.notify_all();
            batchChanged_.wait_for(lock, 5s, [this] { return batch_.arrived >= 10; });
            --batch_.running;
            ++batch_.finished;
            res.set_content("done", "text/plain");
        });
    }

    // finishedBeforeEleventh stays -1 if request "10" never arrives.
    struct BatchRecord {
        int arrived = 0;
        int running = 0;
        int maxRunning = 0;
        int finished = 0;
        int finishedBeforeEleventh = -1;
    };
    BatchRecord Batch() {
        std::lock_guard<std::mutex> guard(mutex_);
        return batch_;
    }

    void HoldUntilStopping(CCurlHttpClient* client) {
        std::lock_guard<std::mutex> guard(mutex_);
        stoppingClient_ = client;
    }
    bool SlowArrived() {
        std::lock_guard<std::mutex> guard(mutex_);
        return slowArrived_;
    }
    bool HeldArrived() {
        std::lock_guard<std::mutex> guard(mutex_);
        return heldArrived_;
    }
    // Releasing first lets /slow handlers return before the server stops, instead of holding it up
    // for their 5 seconds.
    ~ContentServer() {
        Release();
        server_.Stop();
    }

    bool Start() { return server_.Start(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    httplib::Server& Routes() { return server_.Routes(); }

    // The wait predicate reads release_, so a handler that arrives after Release passes through at
    // once.
    void Release() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

    std::vector<httplib::Request> Recorded() {
        std::lock_guard<std::mutex> guard(mutex_);
        return recorded_;
    }

private:
    void Record(const httplib::Request& req) {
        std::lock_guard<std::mutex> guard(mutex_);
        recorded_.push_back(req);
    }

    LoopbackHttpServer server_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<httplib::Request> recorded_;
    std::condition_variable batchChanged_;
    BatchRecord batch_;
    CCurlHttpClient* stoppingClient_ = nullptr;
    bool heldArrived_ = false;
    bool slowArrived_ = false;
};

class ClientTest : public HttpClientTest {
protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        ASSERT_TRUE(server_.Start());
    }
    // Ends any /slow handler still blocked, before the client shuts down its transfers.
    void TearDown() override {
        // Blocked handlers must end before the client shuts down its transfers.
        server_.Release();
        HttpClientTest::TearDown();
    }

    ContentServer server_;
    Deliveries deliveries_;
    TempFolder folder_;
};

// The five requests are queued before Start. The rows expect a 404 to count as failed but keep its
// body, and a redirect to be followed to the final 200.
TEST_F(ClientTest, AnswersDescribeTheFinalResponse) {
    struct Case {
        const char* path;
        bool succeeded;
        int statusCode;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/hello", true, 200, "hello world"},
        {"/empty", true, 200, ""},
        {"/missing", false, 404, "<h1>not here</h1>"},
        {"/redirect", true, 200, "hello world"},
        {"/bytes/20000", true, 200, PatternBytes(20000)},
    };
    // AddRequest returns 0 when it accepts a request.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(client_->AddRequest(MakeGet(server_.Url(cases[i].path), int(i), &deliveries_)),
                  0);
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == cases.size(); }));

    const std::vector<Delivery> got = deliveries_.Snapshot();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        // Answers reach the dispatcher in the order the requests were handed in.
        EXPECT_EQ(got[i].tag, int(i));
        EXPECT_EQ(got[i].succeeded, cases[i].succeeded);
        EXPECT_EQ(got[i].statusCode, cases[i].statusCode);
        EXPECT_EQ(got[i].body, cases[i].body);
        EXPECT_EQ(got[i].thread, std::this_thread::get_id());
    }
}

TEST_F(ClientTest, FailuresWithoutAStatusLine) {
    // A port that was just free: nothing listens there any more.
    LoopbackHttpServer closed;
    ASSERT_TRUE(closed.Start());
    const std::string refusingUrl = closed.Url("/hello");
    closed.Stop();

    const struct {
        std::string url;
        CURLcode result;
    } cases[] = {
        {refusingUrl, CURLE_COULDNT_CONNECT},
        {server_.Url("/slow"), CURLE_OPERATION_TIMEDOUT},
    };
    // Both time-outs are short, so /slow, held for 5 s, ends as OPERATION_TIMEDOUT long before its
    // answer would come.
    client_->SetTimeoutsMs(1000, 300);
    for (size_t i = 0; i < std::size(cases); ++i)
        client_->AddRequest(MakeGet(cases[i].url, int(i), &deliveries_));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == std::size(cases); }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        // Looked up by tag, because the two failures may complete in either order.
        const Delivery got = *deliveries_.ByTag(int(i));
        EXPECT_FALSE(got.succeeded);
        EXPECT_EQ(got.statusCode, 0);
        EXPECT_EQ(got.result, cases[i].result);
    }
}

// A 200 status line does not make a transfer complete: what is cut off is neither
// reported as success nor stored.
TEST_F(ClientTest, TransferCutOffAfterTheStatusLineFails) {
    struct Case {
        const char* name;
        bool closeConnection;  // else stall until the client's time-out
        CURLcode result;
    };
    const Case cases[] = {
        {"peer closes mid-body", true, CURLE_PARTIAL_FILE},
        {"peer stalls mid-body", false, CURLE_OPERATION_TIMEDOUT},
    };
    client_->SetTimeoutsMs(1000, 500);
    StartClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Promises 1000 bytes but sends only 100. In the stalling row it then holds the connection
        // until the server stops.
        RawLoopbackServer raw([&](int fd, const std::string&, RawLoopbackServer& self) {
            RawLoopbackServer::SendAll(
                fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'x'));
            if (!c.closeConnection) self.WaitForStop(5s);
        });
        ASSERT_TRUE(raw.Start());
        Deliveries deliveries;
        // The target's folder is unique to each case, so a file there could only have come from
        // this failed transfer.
        const auto target = folder_.Path() / c.name / "file.bin";
        client_->AddRequest(MakeSavingGet(raw.Url("/file.bin"), 1, &deliveries, target));
        ASSERT_TRUE(DispatchUntil([&] { return deliveries.Count() == 1; }));
        const Delivery got = deliveries.Snapshot()[0];
        EXPECT_FALSE(got.succeeded);
        EXPECT_EQ(got.statusCode, 200);
        EXPECT_EQ(got.result, c.result);
        // The 100 received bytes are still delivered as the body, even though the transfer failed.
        EXPECT_EQ(got.body, std::string(100, 'x'));
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST_F(ClientTest, SavedFilesHaveTheirHeadScrambled) {
    struct Case {
        const char* path;
        const char* file;
        std::string expected;  // file contents; empty optional below means no file
        bool written;
    };
    // "/bytes/256" is scrambled in full, while the 3-byte body is expected on disk exactly as
    // sent. Intermediate folders such as a/b/c and new/ must be created.
    const std::vector<Case> cases = {
        {"/bytes/1000", "a/b/c/thousand.bin", Scrambled(PatternBytes(1000)), true},
        {"/bytes/3", "short.bin", PatternBytes(3), true},
        {"/bytes/256", "exact.bin", Scrambled(PatternBytes(256)), true},
        {"/empty", "new/empty.bin", "", true},
        {"/hello", "existing.bin", Scrambled("hello world"), true},
    };
    // The last answer replaces an older file.
    WriteWholeFile(folder_.Path() / "existing.bin", "an older and longer cached version");
    for (size_t i = 0; i < cases.size(); ++i)
        client_->AddRequest(MakeSavingGet(server_.Url(cases[i].path), int(i), &deliveries_,
                                          folder_.Path() / cases[i].file));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == cases.size(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder_.Path() / c.file;
        // Polled rather than read once, since the file is not required to exist yet when the
        // delivery count is reached.
        ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(path) == c.expected && exists(path); }));
    }
    // Only the named files remain: no temporary file is left behind.
    size_t files = 0;
    // Five regular files, with existing.bin counted once: the older file was replaced and no
    // temporary file remains.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, cases.size());
    // The 1000-byte body: exactly its first 256 bytes differ from what was sent.
    const std::string thousand = ReadWholeFile(folder_.Path() / "a/b/c/thousand.bin");
    const std::string sent = PatternBytes(1000);
    EXPECT_EQ(thousand.substr(256), sent.substr(256));
    // Bytes 256 and beyond match what was sent; the first 256 do not.
    EXPECT_NE(thousand.substr(0, 256), sent.substr(0, 256));
}

TEST_F(ClientTest, FailedAnswerLeavesTheCachedFileAlone) {
    const auto target = folder_.Path() / "cached.bin";
    WriteWholeFile(target, "old contents");
    client_->AddRequest(MakeSavingGet(server_.Url("/missing"), 1, &deliveries_, target));
    // Written after the failed one, so once it exists the writer is past the first.
    const auto marker = folder_.Path() / "marker.bin";
    client_->AddRequest(MakeSavingGet(server_.Url("/hello"), 2, &deliveries_, marker));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 2; }));
    // The marker is saved after the failed request, so once it exists the 404 has been handled and
    // target can be checked.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
    EXPECT_EQ(ReadWholeFile(target), "old contents");
}

TEST_F(ClientTest, RequestWithoutCallbackIsStillSaved) {
    const auto target = folder_.Path() / "quiet.bin";
    client_->AddRequest(MakeSavingGet(server_.Url("/hello"), 1, nullptr, target));
    StartClient();
    // With no callback there is nothing to count, so the wait is on the saved file itself.
    ASSERT_TRUE(DispatchUntil([&] { return std::filesystem::exists(target); }));
    EXPECT_EQ(ReadWholeFile(target), Scrambled("hello world"));
}

TEST_F(ClientTest, CallOnWorkerRunsOnTheWorkerAndNeverSaves) {
    const auto onWorkerFile = folder_.Path() / "worker.bin";
    CCurlHttpRequest* onWorker =
        MakeSavingGet(server_.Url("/hello"), 1, &deliveries_, onWorkerFile);
    onWorker->SetCallOnWorker(true);
    client_->AddRequest(onWorker);
    const auto markerFile = folder_.Path() / "marker.bin";
    client_->AddRequest(MakeSavingGet(server_.Url("/hello"), 2, &deliveries_, markerFile));
    StartClient();

    // The worker delivers on its own; nobody dispatches yet.
    ASSERT_TRUE(WaitUntil([&] { return deliveries_.Count() == 1; }));
    const Delivery first = deliveries_.Snapshot()[0];
    EXPECT_EQ(first.tag, 1);
    EXPECT_TRUE(first.succeeded);
    EXPECT_NE(first.thread, std::this_thread::get_id());

    ASSERT_TRUE(DispatchUntil([&] { return std::filesystem::exists(markerFile); }));
    // The marker shows the writer has run, yet the worker-delivered request left no file.
    EXPECT_FALSE(std::filesystem::exists(onWorkerFile));
}

TEST_F(ClientTest, ElevenRequestsRunAsABatchOfTenThenOne) {
    // Tags 0 to 10. The expectations are a peak of ten running at once, and the eleventh starting
    // only after all ten finished.
    for (int i = 0; i < 11; ++i)
        client_->AddRequest(MakeGet(server_.Url("/batch/" + std::to_string(i)), i, &deliveries_));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 11; }));

    const ContentServer::BatchRecord batch = server_.Batch();
    EXPECT_EQ(batch.maxRunning, 10);
    EXPECT_EQ(batch.finishedBeforeEleventh, 10);
    for (const Delivery& delivery : deliveries_.Snapshot())
        EXPECT_TRUE(delivery.succeeded) << delivery.tag;
}

TEST_F(ClientTest, PostSendsBodyAndHeadersOnly) {
    // A captureless lambda converts to a plain function pointer, so the counter has to be static.
    // It is reset to zero here because static storage survives repeated runs of the test.
    static std::atomic<int> progressCalls{0};
    progressCalls = 0;
    CCurlHttpRequest* post = MakeRequest(kHttpPost, server_.Url("/echo"), 1, &deliveries_);
    const std::string body = "name=player&score=42";
    post->postData.assign(body.begin(), body.end());
    post->AddHeader("X-Launcher: 7");
    post->AddHeader("Content-Type: application/x-www-form-urlencoded");
    post->onProgress = [](void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        ++progressCalls;
        return 0;
    };
    client_->AddRequest(post);
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 1; }));
    const Delivery answer = deliveries_.Snapshot()[0];
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.body, "got:" + body);
    EXPECT_GT(progressCalls.load(), 0);

    // The next GET reuses the same handle: nothing of the POST may carry over.
    client_->AddRequest(MakeGet(server_.Url("/record"), 2, &deliveries_));
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 2; }));
    EXPECT_TRUE(deliveries_.Snapshot()[1].succeeded);

    const std::vector<httplib::Request> recorded = server_.Recorded();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].body, body);
    EXPECT_EQ(recorded[0].get_header_value("X-Launcher"), "7");
    // The expectations say only the GET carries "Connect: keep-alive".
    EXPECT_FALSE(recorded[0].has_header("Connect"));
    EXPECT_EQ(recorded[1].method, "GET");
    EXPECT_TRUE(recorded[1].body.empty());
    EXPECT_FALSE(recorded[1].has_header("X-Launcher"));
    EXPECT_EQ(recorded[1].get_header_value("Connect"), "keep-alive");
}

TEST_F(ClientTest, EmptyPostSendsAnEmptyBody) {
    // No postData is set, so the echo shows an empty body: "got:".
    client_->AddRequest(MakeRequest(kHttpPost, server_.Url("/echo"), 1, &deliveries_));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 1; }));
    EXPECT_TRUE(deliveries_.Snapshot()[0].succeeded);
    EXPECT_EQ(deliveries_.Snapshot()[0].body, "got:");
}

TEST_F(ClientTest, EveryGetEndsWithTheKeepAliveLine) {
    // Answers every request with a fixed 2-byte response while keeping each raw request head for
    // inspection.
    RawLoopbackServer raw([](int fd, const std::string&, RawLoopbackServer&) {
        RawLoopbackServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    ASSERT_TRUE(raw.Start());
    CCurlHttpRequest* withHeaders = MakeGet(raw.Url("/a"), 1, &deliveries_);
    withHeaders->AddHeader("X-First: 1");
    withHeaders->AddHeader("X-Second: 2");
    client_->AddRequest(withHeaders);
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 1; }));
    client_->AddRequest(MakeGet(raw.Url("/b"), 2, &deliveries_));
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 2; }));

    const std::vector<std::string> heads = raw.Heads();
    ASSERT_EQ(heads.size(), 2u);
    const size_t first = heads[0].find("\r\nX-First: 1\r\n");
    const size_t second = heads[0].find("\r\nX-Second: 2\r\n");
    const size_t keepAlive = heads[0].find("\r\nConnect: keep-alive\r\n");
    ASSERT_NE(keepAlive, std::string::npos);
    // The caller's headers keep their order, and the keep-alive line follows them.
    EXPECT_LT(first, second);
    EXPECT_LT(second, keepAlive);
    // The caller's lines of the first request stay with it.
    EXPECT_EQ(heads[1].find("X-First"), std::string::npos);
    EXPECT_NE(heads[1].find("\r\nConnect: keep-alive\r\n"), std::string::npos);
}

TEST_F(ClientTest, UnknownMethodCompletesAsFailedAndTheBatchGoesOn) {
    LogCapture log;
    // An unset method and the value 7 both complete as failed with status 0, never reach the
    // server and are logged. The GET queued after them still succeeds.
    client_->AddRequest(MakeRequest(kHttpMethodNotSet, server_.Url("/record"), 1, &deliveries_));
    client_->AddRequest(MakeRequest(7, server_.Url("/record"), 2, &deliveries_));
    client_->AddRequest(MakeGet(server_.Url("/hello"), 3, &deliveries_));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 3; }));
    const std::vector<Delivery> got = deliveries_.Snapshot();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(got[i].succeeded);
        EXPECT_EQ(got[i].statusCode, 0);
    }
    EXPECT_TRUE(got[2].succeeded);
    EXPECT_EQ(server_.Recorded().size(), 0u);
    EXPECT_TRUE(
        log.Contains(u"CCurlHttpClient: unkown request type, only GET and POSt are supported"));
}

TEST_F(ClientTest, AddRequestIsRefusedOnceShutdownBegan) {
    // A callback on the worker runs while Shutdown waits for the worker.
    struct Probe {
        CCurlHttpClient* client;
        // -100 means the callback never ran, which keeps it apart from any value AddRequest
        // returns.
        std::atomic<int> refusal{-100};
        std::atomic<bool> lateCallback{false};
    } probe{client_};
    // /held answers only once this client begins stopping, so the worker callback runs during
    // Shutdown.
    server_.HoldUntilStopping(client_);
    CCurlHttpRequest* held = MakeGet(server_.Url("/held"), 1, nullptr);
    held->SetCallOnWorker(true);
    held->SetCallback(&probe, [](void* data, CCurlHttpResponse*) {
        auto* p = static_cast<Probe*>(data);
        CCurlHttpRequest* late = new CCurlHttpRequest();
        late->SetMethod(kHttpGet);
        late->SetCallback(
            p, [](void* d, CCurlHttpResponse*) { static_cast<Probe*>(d)->lateCallback = true; });
        p->refusal = p->client->AddRequest(late);
    });
    client_->AddRequest(held);
    StartClient();
    ASSERT_TRUE(WaitUntil([&] { return server_.HeldArrived(); }));

    CCurlHttpClient::Shutdown();
    // The callback ran (not -100), and AddRequest refused the late request (nonzero); that
    // request's callback never fires.
    EXPECT_NE(probe.refusal.load(), 0);
    EXPECT_NE(probe.refusal.load(), -100);
    EXPECT_FALSE(probe.lateCallback.load());

    // A later GetInstance starts a fresh client that works.
    client_ = CCurlHttpClient::GetInstance();
    ASSERT_NE(client_, nullptr);
    client_->AddRequest(MakeGet(server_.Url("/hello"), 2, &deliveries_));
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 1; }));
    EXPECT_TRUE(deliveries_.Snapshot()[0].succeeded);
}

TEST_F(ClientTest, ShutdownCutsShortABatchThatOutlivesItsWait) {
    // The server would answer /slow with 200 after five seconds; Shutdown waits 100 ms.
    client_->SetThreadWaitMs(100);
    CCurlHttpRequest* slow = MakeGet(server_.Url("/slow"), 1, &deliveries_);
    slow->SetCallOnWorker(true);
    client_->AddRequest(slow);
    // Never started: destroyed with the pending queue, never called back.
    CCurlHttpRequest* queued = MakeGet(server_.Url("/hello"), 2, &deliveries_);
    StartClient();
    ASSERT_TRUE(WaitUntil([&] { return server_.SlowArrived(); }));
    // Added only after /slow has arrived, so it sits in the pending queue behind the running
    // batch.
    client_->AddRequest(queued);

    CCurlHttpClient::Shutdown();
    // Counted right after Shutdown returns. The aborted /slow is delivered, with
    // CURLE_ABORTED_BY_CALLBACK, and the queued request is not.
    ASSERT_EQ(deliveries_.Count(), 1u);
    const Delivery got = deliveries_.Snapshot()[0];
    EXPECT_EQ(got.tag, 1);
    EXPECT_FALSE(got.succeeded);
    EXPECT_EQ(got.result, CURLE_ABORTED_BY_CALLBACK);
}

TEST_F(ClientTest, DispatchMayBeReenteredFromACallback) {
    struct Reentry {
        std::string url;
        CCurlHttpClient* client;
        // Wraps DispatchUntil, so A's callback can dispatch from inside a dispatch, as a message
        // box's loop would.
        std::function<bool(const std::function<bool()>&)> pump;
        std::vector<int> order;
        bool innerSawC = false;
    } reentry{server_.Url("/hello"),
              client_,
              [this](const std::function<bool()>& done) { return DispatchUntil(done); },
              {},
              false};
    const HttpCompleteCallback record = [](void* data, CCurlHttpResponse* response) {
        static_cast<Reentry*>(data)->order.push_back(response->GetRequest()->tag);
    };
    // A's callback queues C and pumps (as a message box's loop would) until C arrives.
    CCurlHttpRequest* a = MakeGet(reentry.url, 'A', nullptr);
    // Queues C and pumps until C is delivered. The order A, C, B shows the nested dispatch
    // delivers C before the outer dispatch reaches B.
    a->SetCallback(&reentry, [](void* data, CCurlHttpResponse*) {
        auto* r = static_cast<Reentry*>(data);
        r->order.push_back('A');
        CCurlHttpRequest* c = MakeGet(r->url, 'C', nullptr);
        c->SetCallback(r, [](void* d, CCurlHttpResponse* response) {
            static_cast<Reentry*>(d)->order.push_back(response->GetRequest()->tag);
        });
        r->client->AddRequest(c);
        r->innerSawC = r->pump(
            [r] { return std::find(r->order.begin(), r->order.end(), 'C') != r->order.end(); });
    });
    CCurlHttpRequest* b = MakeGet(reentry.url, 'B', nullptr);
    b->SetCallback(&reentry, record);
    LogCapture log;
    client_->AddRequest(a);
    client_->AddRequest(b);
    StartClient();
    ASSERT_TRUE(DispatchUntil([&] { return reentry.order.size() == 3; }));
    EXPECT_TRUE(reentry.innerSawC);
    EXPECT_EQ(reentry.order, (std::vector<int>{'A', 'C', 'B'}));
    // The outer dispatch waited for C (at least one hand-over), so it reports its time.
    EXPECT_TRUE(log.Contains(u"time response="));
}

// GetInstance keeps returning the same client, DispatchResponses delivers nothing before Start, a
// second Start returns false, and AddRequest(nullptr) returns -1.
TEST_F(ClientTest, LifecycleRules) {
    EXPECT_EQ(CCurlHttpClient::GetInstance(), client_);
    // Before Start nothing is delivered.
    client_->AddRequest(MakeGet(server_.Url("/hello"), 1, &deliveries_));
    client_->DispatchResponses();
    EXPECT_EQ(deliveries_.Count(), 0u);
    StartClient();
    EXPECT_FALSE(client_->Start());
    ASSERT_TRUE(DispatchUntil([&] { return deliveries_.Count() == 1; }));
    EXPECT_EQ(client_->AddRequest(nullptr), -1);
}

}  // namespace
}  // namespace httptest
