// The application's request numbers: how their requests are built and where answers go.
#include "ClientTestSupport.h"
#include "LoopbackServers.h"
#include "app/HttpRequestRouter.h"

#include <memory>

namespace httptest {
namespace {

using launcher::HttpRequestRouter;

// One record per answer a sink received, kept in arrival order; url stays empty for updater
// answers because that sink is given no address.
struct Routed {
    std::string sink;  // "updater", "loading" or empty
    int id = 0;
    bool succeeded = false;
    std::string body;
    std::string url;
};

class RouterTest : public ::testing::Test {
protected:
    // Both sinks append to routed_, so the order of routed_ is the order in which the router
    // called them; each copies length bytes of the body, or uses an empty text when the body is
    // null.
    void ConnectBothSinks() {
        router_.SetUpdaterSink([this](int id, bool ok, const char* body, int length) {
            routed_.push_back({"updater", id, ok, std::string(body ? body : "", length), ""});
        });
        router_.SetLoadingSink(
            [this](int id, bool ok, const char* body, int length, const char* url) {
                routed_.push_back({"loading", id, ok, std::string(body ? body : "", length), url});
            });
    }

    // A finished transfer as the client would deliver it.
    void Deliver(int id, bool succeeded, const std::string& body) {
        // The request is built by the router, so userData and onComplete are the router's own;
        // calling onComplete by hand reproduces what the client does after a transfer, without any
        // network. Loading answers are expected to carry this URL.
        std::unique_ptr<CCurlHttpRequest> request(router_.BuildRequest(id, "http://cdn.test/f"));
        CCurlHttpResponse response(request.get());
        response.succeeded = succeeded;
        response.body.assign(body.begin(), body.end());
        request->onComplete(request->userData, &response);
    }

    HttpRequestRouter router_;
    std::vector<Routed> routed_;
};

// Every number from kRequestGameParameters to kRequestNewExecutable must produce the same plain
// GET: no worker-thread callback, no saving to file, the number in tag, no headers, and the router
// with its static callback as the completion target.
TEST_F(RouterTest, BuildsAPlainGetCarryingTheNumber) {
    for (int id = launcher::kRequestGameParameters; id <= launcher::kRequestNewExecutable; ++id) {
        std::unique_ptr<CCurlHttpRequest> request(
            router_.BuildRequest(id, "http://game.test/a?b=1"));
        EXPECT_EQ(request->method, kHttpGet);
        EXPECT_EQ(request->url, "http://game.test/a?b=1");
        EXPECT_FALSE(request->callOnWorker);
        EXPECT_FALSE(request->saveToFile);
        EXPECT_EQ(request->tag, id);
        EXPECT_TRUE(request->tagText.empty());
        // ORing the three context words gives zero only if each of them is zero.
        EXPECT_EQ(request->context[0] | request->context[1] | request->context[2], 0u);
        EXPECT_EQ(request->userData, &router_);
        EXPECT_EQ(request->onComplete, &HttpRequestRouter::OnHttpResponseCallback);
        EXPECT_TRUE(request->headers.empty());
    }
}

// Numbers 6 and 7 go to the updater; every other case, 0 included, goes to loading. Even ids
// succeed and odd ids fail, so both outcomes pass through each sink, e.g. id 6 arrives with
// succeeded true and id 7 with false.
TEST_F(RouterTest, RoutesByRequestNumber) {
    ConnectBothSinks();
    const struct {
        int id;
        const char* sink;
    } cases[] = {
        {1, "loading"}, {2, "loading"}, {3, "loading"}, {4, "loading"},
        {5, "loading"}, {6, "updater"}, {7, "updater"}, {0, "loading"},
    };
    for (const auto& c : cases) Deliver(c.id, c.id % 2 == 0, "body" + std::to_string(c.id));
    ASSERT_EQ(routed_.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(routed_[i].sink, cases[i].sink);
        EXPECT_EQ(routed_[i].id, cases[i].id);
        EXPECT_EQ(routed_[i].succeeded, cases[i].id % 2 == 0);
        EXPECT_EQ(routed_[i].body, "body" + std::to_string(cases[i].id));
        EXPECT_EQ(routed_[i].url,
                  std::string(routed_[i].sink == "loading" ? "http://cdn.test/f" : ""));
    }
}

// Answers that have no sink are dropped, not held: ids 1 and 6 arrive before any sink is connected
// and vanish, and after the loading sink is cleared only id 7 reaches a sink.
TEST_F(RouterTest, MissingSinksDropAnswers) {
    Deliver(1, true, "x");
    Deliver(6, true, "x");
    ConnectBothSinks();
    // Passing nullptr disconnects only the loading sink; the updater sink set just before stays
    // connected.
    router_.SetLoadingSink(nullptr);
    Deliver(2, true, "x");
    Deliver(7, true, "y");
    ASSERT_EQ(routed_.size(), 1u);
    EXPECT_EQ(routed_[0].id, 7);
    router_.OnHttpResponse(nullptr);
    // A response built with no request carries no request number, so the router has nothing to
    // route.
    CCurlHttpResponse orphan(nullptr);
    router_.OnHttpResponse(&orphan);
    EXPECT_EQ(routed_.size(), 1u);
}

// End to end through a loopback server and the CCurlHttpClient singleton. RequestUrl only submits
// the transfer; answers reach the sinks when DispatchResponses runs on the test's thread, which is
// why the wait loop calls it on every pass.
TEST_F(RouterTest, RequestUrlGoesThroughTheClient) {
    LoopbackHttpServer server;
    server.Routes().Get("/version.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("1.2", "text/plain");
    });
    server.Routes().Get("/params", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<root/>", "text/xml");
    });
    ASSERT_TRUE(server.Start());
    CCurlHttpClient* client = CCurlHttpClient::GetInstance();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->Start());
    ConnectBothSinks();

    router_.RequestUrl(launcher::kRequestVersionFile, server.Url("/version.txt"));
    router_.RequestUrl(launcher::kRequestGameParameters, server.Url("/params?connectPort=4000"));
    const bool delivered = WaitUntil([&] {
        client->DispatchResponses();
        return routed_.size() == 2;
    });
    // Shutdown runs before the assertion, so the singleton is stopped even when the wait timed out
    // and the ASSERT returns early.
    CCurlHttpClient::Shutdown();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(routed_[0].sink, "updater");
    EXPECT_EQ(routed_[0].body, "1.2");
    EXPECT_TRUE(routed_[0].succeeded);
    EXPECT_EQ(routed_[1].sink, "loading");
    EXPECT_EQ(routed_[1].body, "<root/>");
    // The loading sink receives the full requested address, query string included.
    EXPECT_EQ(routed_[1].url, server.Url("/params?connectPort=4000"));
}

}  // namespace
}  // namespace httptest
