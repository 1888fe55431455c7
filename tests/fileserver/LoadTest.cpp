// Many connections at once, mixing well-behaved movies with garbage, half packets
// and abrupt disconnects: every well-behaved request is answered and the server
// recovers completely.
#include "ServerFixture.h"

#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"
#include "fileserver/SessionProtocol.h"

#include <sys/socket.h>

#include <atomic>
#include <random>
#include <thread>

namespace launcher::test {
namespace {

using ServerLoad = ServerFixture;

enum class Behaviour { Valid, Garbage, HalfPacket, AbruptReset };

bool RunOne(int port, Behaviour behaviour, std::uint32_t id, std::mt19937& random) {
    MovieClient movie;
    if (!movie.Connect(port)) return false;
    switch (behaviour) {
        case Behaviour::Valid: {
            if (!movie.Handshake()) return false;
            for (std::uint32_t i = 0; i < 4; ++i) {
                // A few fetches through the HTTP client; its hand-over every 100 ms
                // would otherwise dominate the run time.
                const std::string name = (i == 0 && id % 10 == 0) ? "remote.dat" : "hit.txt";
                if (!movie.RequestFile(id, i, 0, "", name)) return false;
            }
            for (std::uint32_t i = 0; i < 4; ++i) {
                const auto answer = movie.ReadAnswer();
                if (!answer || answer->echo1 != id || answer->failed) return false;
                const bool remote = answer->echo2 == 0 && id % 10 == 0;
                if (answer->content != (remote ? "remote body" : "cached body")) return false;
            }
            return true;
        }
        case Behaviour::Garbage: {
            std::string noise(1 + random() % 300, '\0');
            for (auto& c : noise) c = static_cast<char>(random());
            return movie.Handshake() && movie.Send(noise);
        }
        case Behaviour::HalfPacket: {
            const std::string packet = Frame(GetFileBody(id, 0, 0, "", "hit.txt"));
            return movie.Handshake() && movie.Send(packet.substr(0, packet.size() / 2));
        }
        case Behaviour::AbruptReset: {
            const linger reset{1, 0};
            ::setsockopt(movie.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            return movie.Handshake();
        }
    }
    return false;
}

TEST_F(ServerLoad, TwoHundredMixedConnections) {
    CacheFile("hit.txt", "cached body");
    content_.Put("remote.dat", "remote body");
    // Every connection passes the handshake before it misbehaves, so that it has
    // been accepted before the next connect: the listen backlog of five and the
    // accept thread's 1 ms pause would otherwise cost one-second SYN retries.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 25;
    std::atomic<int> failures{0};
    std::atomic<int> validDone{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < kPerThread; ++i) {
                const auto behaviour = static_cast<Behaviour>((t + i) % 4);
                const auto id = static_cast<std::uint32_t>(t * kPerThread + i);
                const bool ok = RunOne(port_, behaviour, id, random);
                if (!ok) failures++;
                if (behaviour == Behaviour::Valid && ok) validDone++;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(validDone.load(), kThreads * kPerThread / 4);

    // Everything closed by the peers is noticed, and a new movie is still served.
    EXPECT_TRUE(WaitUntil([] { return FileServer::Instance()->ConnectedSessions() == 0; }));
    MovieClient after;
    ASSERT_TRUE(ConnectMovie(after));
    ASSERT_TRUE(after.RequestFile(1, 1, 0, "", "hit.txt"));
    const auto answer = after.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "cached body");
}

}  // namespace
}  // namespace launcher::test
