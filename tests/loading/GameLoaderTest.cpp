// The loading steps end to end: the real HTTP client against a loopback content
// server, the real resource server, files in a temporary cache folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "LoadingTestSupport.h"
#include "fileserver/FileServer.h"
#include "fileserver/HashDictionary.h"
#include "http/CCurlHttpClient.h"
#include "loading/GameLoader.h"
#include "support/ScriptedMessageBoxes.h"

namespace loadingtest {
namespace {

using launcher::GameLoader;

// A loopback TCP listener that keeps its port busy while it lives.
class BusyPort {
public:
    // The address is zeroed, so sin_port is 0 and the system picks the port; getsockname reads it
    // back. If bind or listen fails, port stays 0.
    BusyPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, 1) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
        }
    }
    // Closing the socket frees the port again.
    ~BusyPort() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

class GameLoaderTest : public ::testing::Test {
protected:
    // The order matters: the cache folder and content server must be up before the process
    // services start, a free connect port is chosen, the sink is installed, and only then is the
    // game content served under /cdn.
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        ASSERT_TRUE(content.Start());
        ASSERT_TRUE(StartProcessServices());
        app.config.connectPort = FreePort();
        // Every HTTP result is counted per request id before it reaches the loader, so tests can
        // wait for one answer or see that an answer arrived twice.
        app.SetLoadingSink([this](int id, bool ok, const char* body, int length, const char* url) {
            ++delivered[id];
            loader.OnHttpResult(id, ok, body, length, url);
        });
        content.ServeGame(content.Url("/cdn"), frame, dictionary);
    }

    // The loader is deactivated and the sink cleared before the services stop, so a result that
    // arrives late no longer calls into this fixture.
    void TearDown() override {
        loader.Deactivate();
        app.SetLoadingSink({});
        StopProcessServices();
    }

    // The probe's port is free once the probe is destroyed on return, but nothing reserves it
    // afterwards.
    static int FreePort() {
        BusyPort probe;
        return probe.port;
    }

    // Follows the loader's call order: Begin, then StartServerAndRequest (asserted), then
    // Activate. A failed assertion returns only from this helper.
    void StartLoading(const std::string& address) {
        loader.SetGameAddress(address);
        loader.Begin();
        ASSERT_TRUE(loader.StartServerAndRequest());
        loader.Activate();
    }

    // Ticks the loader's timer until done() holds.
    bool Pump(const std::function<bool()>& done) {
        // The loader advances only through OnTimer, so each poll runs one tick before checking the
        // condition.
        return WaitUntil([&] {
            loader.OnTimer();
            return done();
        });
    }

    bool PumpUntilDelivered(int id) {
        return Pump([&] { return delivered[id] > 0; });
    }

    // Keeps the requests' order; each entry's first member is the request id.
    std::vector<int> RequestedIds() const {
        std::vector<int> ids;
        for (const auto& request : app.Requests()) ids.push_back(request.first);
        return ids;
    }

    // For example, Tip(3) gives "step (3/4)...".
    std::string Tip(int step) const { return "step (" + std::to_string(step) + "/4)..."; }

    // rfind at position 0 is a prefix test; the result is the first recorded target under /game,
    // or empty if there is none.
    std::string GameTarget() const {
        for (const auto& target : content.Targets())
            if (target.rfind("/game", 0) == 0) return target;
        return {};
    }

    // Declaration order is initialisation order: cacheDir reads cache, and loader needs app,
    // server and view, so these members must stay in this order.
    QTemporaryDir cache;
    std::string cacheDir = cache.path().toStdString() + "/";
    CallLog log;
    TestApp app{log, cacheDir};
    RecordingServer server{log};
    RecordingView view{log};
    GameLoader loader{app, server, view};
    ContentServer content;
    testsupport::ScriptedMessageBoxes boxes;
    std::map<int, int> delivered;
    const std::string frame = BytesWithHighCrc("frame movie bytes ");
    const std::string dictionary = DictionaryRecords();
};

TEST_F(GameLoaderTest, FreshCacheLoadsEverythingAndHandsOverInOrder) {
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(Pump([&] { return app.enterGame; }));

    // The game address gains the port the resource server actually bound, plus the client version.
    EXPECT_EQ(GameTarget(),
              "/game?connectPort=" + std::to_string(server.boundPort) + "&clientversionz=2");
    EXPECT_EQ(server.boundPort, app.config.connectPort);
    // Sorted, because answers may arrive in any order; each of the five requests is made exactly
    // once.
    std::vector<int> ids = RequestedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(app.flashVars, "user=7&zone=2");
    EXPECT_EQ(app.cdnAddress, content.Url("/cdn/"));
    EXPECT_EQ(ReadWholeFile(cacheDir + "hashdict.txt"), dictionary);
    EXPECT_EQ(ReadWholeFile(cacheDir + "GameFrame.dat"), frame);
    EXPECT_EQ(view.progress, 1000);
    EXPECT_EQ(loader.Tip(), Tip(4));
    EXPECT_TRUE(boxes.Boxes().empty());

    // The hand-over is checked from the first StopTimer to the end of the log, so earlier entries
    // do not matter.
    const std::vector<std::string> entries = log.Entries();
    const auto stop = std::find(entries.begin(), entries.end(), "StopTimer");
    ASSERT_NE(stop, entries.end());
    const std::vector<std::string> handOver(stop, entries.end());
    EXPECT_EQ(handOver,
              (std::vector<std::string>{
                  "StopTimer", "StartProcessing", "LoadHashDictionary:" + cacheDir + "hashdict.txt",
                  "SetLocalRoot:" + cacheDir, "SetResourceBase:" + content.Url("/cdn/"), "Close",
                  "SetEnterGame"}));
    // The resource server now knows the dictionary's records.
    EXPECT_EQ(launcher::LookupHashDictionary("maps/1.cbp"), 0x04030201);
    // Request 5 is answered too, even after hand-over.
    EXPECT_TRUE(Pump([&] { return delivered[5] > 0; }));
}

TEST_F(GameLoaderTest, CurrentCopiesAreNotFetchedAgain) {
    // Both check values have their top bit set: compared by all 32 bits, not clamped.
    ASSERT_TRUE(Crc32(frame) & 0x80000000u);
    const std::string highDictionary = BytesWithHighCrc(dictionary);
    content.ServeGame(content.Url("/cdn/"), frame, highDictionary);
    WriteWholeFile(cacheDir + "GameFrame.dat", frame);
    WriteWholeFile(cacheDir + "hashdict.txt", highDictionary);

    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(2));
    EXPECT_TRUE(loader.DictionaryReady());
    EXPECT_TRUE(loader.FrameReady());
    EXPECT_EQ(loader.Tip(), Tip(4));
    EXPECT_EQ(view.progress, 1000);
    // The tick that delivered the hash key also hands over.
    EXPECT_TRUE(app.enterGame);
    // With both copies current, neither the dictionary archive (3) nor the frame (4) is requested.
    EXPECT_FALSE(app.RequestedId(3));
    EXPECT_FALSE(app.RequestedId(4));
}

// The cached dictionary matches and the frame does not: after the hash key the loader stands at
// step 3 with 750, and only the frame is fetched and stored.
TEST_F(GameLoaderTest, OnlyTheOutdatedFrameIsFetched) {
    WriteWholeFile(cacheDir + "hashdict.txt", dictionary);
    WriteWholeFile(cacheDir + "GameFrame.dat", "an older frame");

    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(2));
    EXPECT_TRUE(loader.DictionaryReady());
    EXPECT_FALSE(loader.FrameReady());
    EXPECT_EQ(loader.Tip(), Tip(3));
    EXPECT_EQ(view.progress, 750);
    ASSERT_TRUE(Pump([&] { return app.enterGame; }));
    EXPECT_FALSE(app.RequestedId(3));
    EXPECT_EQ(ReadWholeFile(cacheDir + "GameFrame.dat"), frame);
}

TEST_F(GameLoaderTest, AddressWithAQueryKeepsIt) {
    // The existing query is kept, and the port is appended with "&" instead of "?".
    StartLoading(content.Url("/game?sid=7"));
    ASSERT_TRUE(PumpUntilDelivered(1));
    EXPECT_EQ(GameTarget(),
              "/game?sid=7&connectPort=" + std::to_string(server.boundPort) + "&clientversionz=2");
}

TEST_F(GameLoaderTest, BusyPortMovesToAFreeOne) {
    BusyPort busy;
    ASSERT_GT(busy.port, 0);
    app.config.connectPort = busy.port;
    StartLoading(content.Url("/game"));
    // The configured port is held by BusyPort, so the resource server ends up on a higher port,
    // and that port is the one sent.
    EXPECT_GT(server.boundPort, busy.port);
    ASSERT_TRUE(PumpUntilDelivered(1));
    EXPECT_EQ(GameTarget(),
              "/game?connectPort=" + std::to_string(server.boundPort) + "&clientversionz=2");
}

// Port 0 counts as a bind failure: a message box is shown, nothing is requested and the tip stays
// "start..".
TEST_F(GameLoaderTest, PortZeroIsABindFailure) {
    app.config.connectPort = 0;
    loader.SetGameAddress(content.Url("/game"));
    loader.Begin();
    EXPECT_FALSE(loader.StartServerAndRequest());
    EXPECT_TRUE(boxes.Saw("Bind port fail"));
    EXPECT_TRUE(app.Requests().empty());
    EXPECT_EQ(loader.Tip(), "start..");
}

TEST_F(GameLoaderTest, FailedParametersAnswerShowsTheFullAddress) {
    // A 404 answer to step 1 shows "failed:" with the whole address, query included, and shows no
    // message box.
    content.Set("/game", {404, "<h1>gone</h1>"});
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(1));
    EXPECT_EQ(loader.Tip(), "failed:" + loader.GameAddress());
    EXPECT_NE(loader.GameAddress().find("?connectPort="), std::string::npos);
    EXPECT_EQ(view.progress, 250);
    EXPECT_EQ(RequestedIds(), std::vector<int>{1});
    EXPECT_TRUE(boxes.Boxes().empty());
}

struct ParametersCase {
    const char* name;
    const char* xml;
    // Whether an "xml param error" box is expected for the document.
    bool showsParamError;
};

class UnusableParameters : public GameLoaderTest,
                           public ::testing::WithParamInterface<ParametersCase> {};

// An unusable parameters document stops at step 1 (250): no hash key or later request, and no
// content address stored.
TEST_P(UnusableParameters, StopAfterStepOne) {
    content.Set("/game", {200, GetParam().xml});
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(1));
    EXPECT_EQ(loader.Tip(), Tip(1));
    EXPECT_EQ(view.progress, 250);
    EXPECT_FALSE(app.RequestedId(2));
    EXPECT_FALSE(app.RequestedId(5));
    EXPECT_EQ(boxes.Saw("xml param error"), GetParam().showsParamError);
    EXPECT_TRUE(app.cdnAddress.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, UnusableParameters,
    ::testing::Values(
        ParametersCase{"MissingValue",
                       "<root><flashVars>f</flashVars><cdnUrl>http://c/</cdnUrl></root>", true},
        ParametersCase{
            "MissingRoot",
            "<game><flashVars>f</flashVars><cdnUrl>c</cdnUrl><asynUrl>n</asynUrl></game>", false}),
    [](const ::testing::TestParamInfo<ParametersCase>& test) {
        // The case name becomes the test name's suffix.
        return std::string(test.param.name);
    });

// A hash key holding a single number stops at step 2 (500) without requesting the archive or the
// frame.
TEST_F(GameLoaderTest, HashKeyWithOneNumberStopsAfterStepTwo) {
    content.Set("/cdn/hashkey.txt", {200, "12345"});
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(2));
    EXPECT_EQ(loader.Tip(), Tip(2));
    EXPECT_EQ(view.progress, 500);
    EXPECT_FALSE(app.RequestedId(3));
    EXPECT_FALSE(app.RequestedId(4));
    EXPECT_FALSE(app.enterGame);
}

class ContentAddress : public GameLoaderTest, public ::testing::WithParamInterface<const char*> {};

// Whether the content address ends in "/" or not, the third recorded request and the stored
// address both end in exactly one slash.
TEST_P(ContentAddress, HashKeyAddressAndStoredAddressGainOneSlash) {
    content.ServeGame(content.Url(GetParam()), frame, dictionary);
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(2));
    const auto requests = app.Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[2], std::make_pair(2, content.Url("/cdn/hashkey.txt")));
    EXPECT_EQ(app.cdnAddress, content.Url("/cdn/"));
    ASSERT_TRUE(Pump([&] { return app.enterGame; }));
}

INSTANTIATE_TEST_SUITE_P(FinalSlash, ContentAddress, ::testing::Values("/cdn", "/cdn/"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             // Index 0 is "/cdn", the value without the slash.
                             return std::string(test.index == 0 ? "Without" : "With");
                         });

// An answer that is not a zip shows "hashdict OpenZip fail" and writes no dictionary; the frame
// still completes, but even another tick does not enter the game.
TEST_F(GameLoaderTest, DictionaryArchiveThatIsNoZipStopsTheStep) {
    content.Set("/cdn/hashdict.zip", {200, "this is no archive"});
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(Pump([&] { return delivered[3] > 0 && delivered[4] > 0; }));
    EXPECT_TRUE(boxes.Saw("hashdict OpenZip fail"));
    EXPECT_FALSE(loader.DictionaryReady());
    EXPECT_TRUE(loader.FrameReady());
    EXPECT_FALSE(std::filesystem::exists(cacheDir + "hashdict.txt"));
    loader.OnTimer();
    EXPECT_FALSE(app.enterGame);
}

TEST_F(GameLoaderTest, AnswersAfterTheDialogClosedAreIgnored) {
    StartLoading(content.Url("/game"));
    ASSERT_TRUE(PumpUntilDelivered(1));
    // After Deactivate, the loading is no longer active, and tip and progress are captured for
    // comparison.
    loader.Deactivate();
    EXPECT_FALSE(GameLoader::IsLoadingActive());
    const std::string tip = loader.Tip();
    const int progress = view.progress;

    // The hash key answer is already on its way; it and a second game answer arrive
    // after the close and change nothing.
    app.RequestUrl(1, content.Url("/game"));
    ASSERT_TRUE(Pump([&] { return delivered[1] > 1 && delivered[2] > 0; }));
    EXPECT_EQ(loader.Tip(), tip);
    EXPECT_EQ(view.progress, progress);
    EXPECT_FALSE(app.RequestedId(3));
    const auto requests = app.Requests();
    // The second game answer did not trigger a second hash key request.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& request) { return request.first == 2; }),
              1);
}

}  // namespace
}  // namespace loadingtest
