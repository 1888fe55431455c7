// What the server asks of its fetcher and what it does with the result, with a fetcher
// the test finishes by hand: no network, and the order of events is the test's.
#include "MovieClient.h"
#include "ServerFixture.h"
#include "cacheformat/CheckValue.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"
#include "fileserver/IResourceFetcher.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace launcher::test {
namespace {

// Each expected fetch address is this base followed by the requested name, such as kBase +
// "art/x.swf".
constexpr const char* kBase = "http://content.test/base/";

// Nothing completes on its own: Fetch only records the request and its completion, Finish releases
// the oldest one, and the server's next DeliverFinished pass runs it.
class ScriptedFetcher : public IResourceFetcher {
public:
    bool Fetch(ResourceFetch fetch, Completion done) override {
        std::lock_guard lock(mutex_);
        asked_.push_back(fetch);
        pending_.push_back(std::move(done));
        return true;
    }

    // Runs the completions the test has released, as the server's pass calls it.
    void DeliverFinished() override {
        // Swapped out under the lock and run without it, so server code inside a completion can
        // call Fetch without blocking on mutex_.
        std::vector<Released> ready;
        {
            std::lock_guard lock(mutex_);
            ready.swap(released_);
        }
        for (Released& r : ready) {
            // The result points into r.body, which stays alive only until this loop ends.
            const FetchedResource result{r.succeeded, r.body.data(), r.body.size()};
            r.done(result);
            std::lock_guard lock(mutex_);
            // Kept so a test can check which thread ran the completion.
            deliveredOn_ = std::this_thread::get_id();
            ++delivered_;
        }
    }

    std::vector<ResourceFetch> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    // Lets the oldest open fetch end with this result at the server's next pass.
    void Finish(bool succeeded, std::string body) {
        std::lock_guard lock(mutex_);
        // Completions are released oldest first.
        released_.push_back({pending_.front(), succeeded, std::move(body)});
        pending_.erase(pending_.begin());
    }

    int Delivered() {
        std::lock_guard lock(mutex_);
        return delivered_;
    }

    std::thread::id DeliveredOn() {
        std::lock_guard lock(mutex_);
        return deliveredOn_;
    }

private:
    struct Released {
        Completion done;
        bool succeeded;
        std::string body;
    };
    std::mutex mutex_;
    std::vector<ResourceFetch> asked_;
    std::vector<Completion> pending_;
    std::vector<Released> released_;
    int delivered_ = 0;
    std::thread::id deliveredOn_;
};

class FetcherSeam : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(cache_.empty());
        SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
        // Installed before Start, so the server has a fetcher from its first request.
        FileServer::SetResourceFetcher(&fetcher_);
        port_ = FileServer::Start(ProcessPortBase() + 50);
        ASSERT_GT(port_, 0);
        ASSERT_TRUE(FileServer::StartProcessing());
        FileServer::SetLocalRoot(cache_.string());
        FileServer::SetResourceBase(kBase);
    }

    void TearDown() override {
        // The server stops first, so its service thread no longer uses the fetcher when it is
        // cleared.
        FileServer::Shutdown();
        FileServer::SetResourceFetcher(nullptr);
    }

    // True only once the movie is connected, handshaken, has asked for the file and the fetcher
    // has recorded exactly that one request.
    bool ConnectAndAsk(MovieClient& movie, const std::string& name) {
        return movie.Connect(port_) && movie.Handshake() &&
               movie.RequestFile(11, 22, 33, "echo", name) &&
               WaitUntil([&] { return fetcher_.Asked().size() == 1; });
    }

    ScriptedFetcher fetcher_;
    // Fetchers a test swaps in: the service thread may still be in one when the test
    // body ends, so they live until the server has stopped.
    ScriptedFetcher caseFetchers_[2];
    TempFolder cacheFolder_{"srv-seam"};
    // Declared after cacheFolder_, which must already be built when this initializer reads it.
    const std::filesystem::path cache_ = cacheFolder_.Path();
    int port_ = -1;
};

TEST_F(FetcherSeam, AsksForTheAddressAndCachePathAndAnswersWithTheResult) {
    const struct {
        const char* name;
        bool succeeded;
        const char* body;
    } cases[] = {
        {"fetched", true, "the body"},
        {"failed", false, "an error page"},
    };
    for (int i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case has its own fetcher, so requests recorded by the other case do not count.
        ScriptedFetcher& fetcher = caseFetchers_[i];
        FileServer::SetResourceFetcher(&fetcher);
        MovieClient movie;
        ASSERT_TRUE(movie.Connect(port_) && movie.Handshake());
        ASSERT_TRUE(movie.RequestFile(11, 22, 33, "echo", "art/x.swf"));
        ASSERT_TRUE(WaitUntil([&] { return fetcher.Asked().size() == 1; }));
        EXPECT_EQ(fetcher.Asked()[0].url, std::string(kBase) + "art/x.swf");
        // The save path is the local root joined with the requested name.
        EXPECT_EQ(fetcher.Asked()[0].savePath, (cache_ / "art/x.swf").string());

        fetcher.Finish(c.succeeded, c.body);
        // The answer can arrive only after the server's next pass runs the released completion.
        const auto answer = movie.ReadAnswer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->echo1, 11u);
        EXPECT_EQ(answer->echo3, 33u);
        EXPECT_EQ(answer->echoText, "echo");
        // A failed fetch answers with the error body's size and the address instead of the
        // content.
        EXPECT_EQ(answer->failed, !c.succeeded);
        if (c.succeeded) {
            EXPECT_EQ(answer->content, c.body);
        } else {
            EXPECT_EQ(answer->size, std::string(c.body).size());
            EXPECT_EQ(answer->address, std::string(kBase) + "art/x.swf");
        }
        // The completion ran on the server's service thread, not on this one.
        EXPECT_NE(fetcher.DeliveredOn(), std::this_thread::get_id());
        // Restored for the next case; the case fetcher outlives it until TearDown.
        FileServer::SetResourceFetcher(&fetcher_);
    }
}

TEST_F(FetcherSeam, ResultForAMovieThatHasGoneIsDropped) {
    {
        MovieClient movie;
        ASSERT_TRUE(ConnectAndAsk(movie, "late.zip"));
    }
    // Waits until the server has seen the movie disconnect before the result is released.
    ASSERT_TRUE(WaitUntil([] { return FileServer::Instance()->ConnectedSessions() == 0; }));
    fetcher_.Finish(true, "late body");
    // The completion ran even though its movie is gone.
    ASSERT_TRUE(WaitUntil([&] { return fetcher_.Delivered() == 1; }));

    // The server is still whole and serves the next movie.
    MovieClient next;
    ASSERT_TRUE(next.Connect(port_) && next.Handshake());
    ASSERT_TRUE(next.RequestFile(1, 2, 3, "next", "other.zip"));
    // asked_ keeps the earlier request, so the new one makes two.
    ASSERT_TRUE(WaitUntil([&] { return fetcher_.Asked().size() == 2; }));
    fetcher_.Finish(true, "other body");
    const auto answer = next.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->echoText, "next");
    EXPECT_EQ(answer->content, "other body");
}

TEST_F(FetcherSeam, WithoutACacheFolderTheFetchIsNotStored) {
    // An empty local root leaves the fetch's save path empty.
    FileServer::SetLocalRoot(std::string());
    MovieClient movie;
    ASSERT_TRUE(ConnectAndAsk(movie, "plain.txt"));
    EXPECT_EQ(fetcher_.Asked()[0].url, std::string(kBase) + "plain.txt");
    EXPECT_TRUE(fetcher_.Asked()[0].savePath.empty());
}

}  // namespace
}  // namespace launcher::test
