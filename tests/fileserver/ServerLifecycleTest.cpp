// Ports, the service loop's connection handling, the five-minute keep of a
// disconnected session, shutdown, and the dictionary loader.
#include "ServerFixture.h"

#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"
#include "fileserver/HashDictionary.h"
#include "fileserver/HashDictionaryFormat.h"
#include "fileserver/SessionProtocol.h"
#include "http/CCurlHttpClient.h"
#include "orblib/Clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace launcher::test {
namespace {

// A listening socket on 127.0.0.1:port, or -1 when the port is taken already.
int Occupy(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Like the server, take ports whose old connections linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class Ports : public testing::Test {
protected:
    void TearDown() override {
        FileServer::Shutdown();
        for (int fd : occupied_)
            if (fd >= 0) ::close(fd);
    }
    std::vector<int> occupied_;
};

TEST_F(Ports, BusyPortGivesTheNextFreeOne) {
    // The first port this test can hold itself; others may be in use elsewhere.
    int base = ProcessPortBase() + 50;
    while (occupied_.empty() || occupied_.back() < 0) occupied_.push_back(Occupy(++base));
    const int port = FileServer::Start(base);
    EXPECT_GT(port, base);
    EXPECT_LT(port, base + FileServer::kPortsTried);
    MovieClient movie;
    EXPECT_TRUE(movie.Connect(port));
}

TEST_F(Ports, AllTwoHundredBusyGivesMinusTwo) {
    const int base = ProcessPortBase() - 300;
    // Ports another process holds are busy as well.
    for (int p = base; p < base + FileServer::kPortsTried; ++p) occupied_.push_back(Occupy(p));
    EXPECT_EQ(FileServer::Start(base), -2);
    EXPECT_FALSE(FileServer::Instance()->IsListening());
}

TEST_F(Ports, StartOnARunningServerKeepsItsSocket) {
    const int port = FileServer::Start(ProcessPortBase() + 70);
    ASSERT_GT(port, 0);
    CSessionServer* server = FileServer::Instance();
    const int handle = server->Handle();
    EXPECT_TRUE(server->Start());
    EXPECT_EQ(server->Handle(), handle);
    server->Stop();
    server->Stop();  // the second call returns at once
    EXPECT_FALSE(server->IsListening());
}

// A clock the test moves by hand.
std::atomic<std::uint32_t> fakeNow{1000};
std::uint32_t FakeTicks() { return fakeNow.load(); }

class ManualPasses : public testing::Test {
protected:
    void SetUp() override { orblib::SetTickSource(&FakeTicks); }
    void TearDown() override { orblib::SetTickSource(nullptr); }

    // Runs service passes on this thread until check holds.
    template <typename Server, typename Check>
    bool PassUntil(Server& server, Check check) {
        return WaitUntil([&] {
            server.Run();
            return check();
        });
    }
};

TEST_F(ManualPasses, DisconnectedSessionIsKeptFiveMinutes) {
    CSessionServer server;
    server.SetHost(u"127.0.0.1");
    server.SetPort(ProcessPortBase() + 80);
    ASSERT_TRUE(server.Start());
    MovieClient movie;
    ASSERT_TRUE(movie.Connect(server.GetPort()));
    ASSERT_TRUE(movie.Send(EncodeU32(launcher::protocol::kClientHandshake)));
    ASSERT_TRUE(
        PassUntil(server, [&] { return server.ListedConnections() == 1 && movie.Readable(); }));
    ASSERT_TRUE(movie.Read(4));
    movie.Close();
    ASSERT_TRUE(PassUntil(server, [&] { return server.ConnectedSessions() == 0; }));

    fakeNow += CSessionServer::kKeepDisconnectedMs - 1;
    server.Run();
    EXPECT_EQ(server.ListedConnections(), 1);
    fakeNow += 1;
    server.Run();
    EXPECT_EQ(server.ListedConnections(), 0);
    server.Stop();
}

// The generic server drops a closed connection in the pass that finds it.
class PlainConnection : public CCustomServerClientSocket {
public:
    PlainConnection(int fd, const sockaddr_in* peer) { AdoptConnection(fd, peer); }
};

class PlainServer : public CCustomServerSocket {
public:
    CCustomServerClientSocket* CreateClientSocket(int fd, const sockaddr_in* peer) override {
        return new PlainConnection(fd, peer);
    }
    int Listed() {
        clients.Flush();
        return clients.Count();
    }
};

TEST_F(ManualPasses, GenericServerDropsAClosedConnectionAtOnce) {
    PlainServer server;
    server.SetHost(u"127.0.0.1");
    server.SetPort(ProcessPortBase() + 85);
    ASSERT_TRUE(server.Start());
    MovieClient peer;
    ASSERT_TRUE(peer.Connect(server.GetPort()));
    ASSERT_TRUE(PassUntil(server, [&] { return server.Listed() == 1; }));
    peer.Close();
    ASSERT_TRUE(PassUntil(server, [&] { return server.Listed() == 0; }));
    server.Stop();
}

// Without connections the service thread still cycles (its pause is bounded), so
// timers and fetch deliveries on it keep running.
class CountingServer : public PlainServer {
public:
    void OnRun() override { passes.fetch_add(1); }
    std::atomic<int> passes{0};
};

TEST(ServiceLoop, IdleServerKeepsCycling) {
    CountingServer server;
    server.SetHost(u"127.0.0.1");
    server.SetPort(ProcessPortBase() + 88);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.StartProcessing());
    // Fifty passes are ten cycles, about 200 ms with the 20 ms pause.
    EXPECT_TRUE(WaitUntil([&] { return server.passes.load() >= 50; }));
    server.Stop();
}

TEST(ServerShutdown, ProcessingWithoutListeningThenStopEndsCleanly) {
    auto server = std::make_unique<CSessionServer>();
    ASSERT_FALSE(server->IsListening());
    EXPECT_TRUE(server->StartProcessing());
    server->Stop();
    // A service thread left joinable would end the whole process here.
    server.reset();
    SUCCEED();
}

// The cache folder field holds 255 UTF-16 units with the separator, the address
// field 127 bytes: longer values are refused whole, since a cut one names another
// folder or address.
TEST(ServerRoots, OverLongValuesAreRefusedNotCut) {
    CSessionServer server;
    server.SetLocalRoot("/cache/ok");
    server.SetResourceBase("http://cdn/ok/");
    const struct {
        std::string root;
        std::string base;
        bool taken;
    } cases[] = {
        {"/" + std::string(253, 'r'), "http://cdn/" + std::string(116, 'b'), true},
        {"/" + std::string(254, 'r'), "http://cdn/" + std::string(117, 'b'), false},
        // 254 units in 255 bytes: units are counted, not bytes.
        {"/" + std::string(252, 'r') + "\xc3\xa9", "http://cdn/x/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root.size());
        const std::string rootBefore = server.LocalRoot();
        const std::string baseBefore = server.ResourceBase();
        server.SetLocalRoot(c.root);
        server.SetResourceBase(c.base);
        EXPECT_EQ(server.LocalRoot(), c.taken ? c.root + "/" : rootBefore);
        EXPECT_EQ(server.ResourceBase(), c.taken ? c.base : baseBefore);
    }
}

TEST(ServerShutdown, ClosesAConnectedMovieBeforeReturning) {
    const int port = FileServer::Start(ProcessPortBase() + 90);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(FileServer::StartProcessing());
    MovieClient movie;
    ASSERT_TRUE(movie.Connect(port));
    ASSERT_TRUE(movie.Handshake());
    FileServer::Shutdown();
    EXPECT_EQ(FileServer::Instance(), nullptr);
    EXPECT_TRUE(movie.WaitClosed(std::chrono::milliseconds(2000)));
}

TEST(ServerShutdown, MovieConnectedBeforeProcessingIsServedOnceItStarts) {
    const int port = FileServer::Start(ProcessPortBase() + 95);
    ASSERT_GT(port, 0);
    MovieClient movie;
    ASSERT_TRUE(movie.Connect(port));
    ASSERT_TRUE(movie.Send(EncodeU32(launcher::protocol::kClientHandshake)));
    ASSERT_TRUE(FileServer::StartProcessing());
    EXPECT_EQ(movie.Read(4), EncodeU32(launcher::protocol::kServerHandshake));
    FileServer::Shutdown();
}

class DictionaryFile : public testing::Test {
protected:
    void TearDown() override { FileServer::Shutdown(); }
    TempFolder temp_{"srv-dict"};
    const std::filesystem::path folder_ = temp_.Path();
};

TEST_F(DictionaryFile, LoadsMergesAndKeepsFirstValues) {
    std::string first;
    ASSERT_TRUE(AppendHashDictionaryRecord(first, "a.swf", 1));
    ASSERT_TRUE(AppendHashDictionaryRecord(first, "a.swf", 2));
    std::string second;
    ASSERT_TRUE(AppendHashDictionaryRecord(second, "a.swf", 3));
    ASSERT_TRUE(AppendHashDictionaryRecord(second, "b.png", 4));
    WriteWholeFile(folder_ / "one", first);
    WriteWholeFile(folder_ / "two", second);
    EXPECT_TRUE(FileServer::LoadHashDictionary((folder_ / "one").string()));
    EXPECT_TRUE(FileServer::LoadHashDictionary((folder_ / "two").string()));
    EXPECT_EQ(LookupHashDictionary("a.swf"), 1);
    EXPECT_EQ(LookupHashDictionary("b.png"), 4);
    EXPECT_EQ(LookupHashDictionary("absent"), 0);
    FileServer::Shutdown();
    EXPECT_EQ(LookupHashDictionary("a.swf"), 0);
}

TEST_F(DictionaryFile, EmptyFileLoadsAndMissingFileFails) {
    WriteWholeFile(folder_ / "empty", "");
    EXPECT_TRUE(FileServer::LoadHashDictionary((folder_ / "empty").string()));
    EXPECT_EQ(HashDictionarySize(), 0u);
    EXPECT_FALSE(FileServer::LoadHashDictionary((folder_ / "missing").string()));
}

}  // namespace
}  // namespace launcher::test
