// Peers that try to make the server hold memory, peers of other users, and movies
// that point fetches elsewhere. The server runs its passes on the test thread
// where memory is watched, so what it holds is read without racing it.
#include "ServerFixture.h"

#include "cacheformat/CheckValue.h"
#include "fileserver/CSessionClient.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/FileServer.h"
#include "fileserver/HashDictionary.h"
#include "fileserver/PeerSocketOwner.h"
#include "fileserver/SessionProtocol.h"
#include "http/CCurlHttpClient.h"
#include "resourcefetch/HttpResourceFetcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace launcher::test {
namespace {

namespace proto = launcher::protocol;

constexpr std::size_t kMiB = 1024 * 1024;
// What one connection may hold: its queued answers, one answer past the limit, the
// free packet storage it keeps for reuse, and its receive buffers.
constexpr std::size_t kHeldBound =
    CSendPacketPool::kMaxQueuedBytes + CSendPacketPool::kKeepAfterSend + 4 * kMiB;

// A session server whose passes the test runs, with a cache folder and the HTTP
// client; the peer side runs on its own thread.
class PassDriven : public testing::Test {
protected:
    // Tries ports from 90 above the process base upward until Start listens, calling Stop after
    // each failed Start so the next try begins from a stopped server. The suffix list includes dat
    // and txt, which the files below use.
    void SetUp() override {
        ASSERT_FALSE(cache_.empty());
        ASSERT_NE(CCurlHttpClient::GetInstance(), nullptr);
        ASSERT_TRUE(CCurlHttpClient::GetInstance()->Start());
        SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
        server_.SetResourceFetcher(&HttpResourceFetcher::Shared());
        server_.SetHost(u"127.0.0.1");
        for (int p = ProcessPortBase() + 90; !server_.IsListening(); ++p) {
            server_.SetPort(p);
            if (!server_.Start()) server_.Stop();
        }
        // Local root and resource base are set once the server is listening; the tests below rely
        // on both.
        server_.SetLocalRoot(cache_.string());
        server_.SetResourceBase(content_.Base());
    }
    // The HTTP client and FileServer instance are shared, so they are shut down here and the next
    // SetUp starts the HTTP client again.
    void TearDown() override {
        server_.Stop();
        server_.CloseAllClients();
        CCurlHttpClient::Shutdown();
        FileServer::Shutdown();
    }

    // Runs passes until peer returns, keeping the most memory the server held.
    void PassWhile(const std::function<void()>& peer) {
        std::atomic<bool> done{false};
        // The peer runs on its own thread because the server makes progress only when this thread
        // calls Run, so a peer blocking on this thread would never be answered.
        std::thread side([&] {
            peer();
            done = true;
        });
        // The 50-second deadline stops the passes if the peer hangs, but join still waits for the
        // peer to return, so each peer needs bounded reads or sends of its own.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            server_.Run();
            // HeldBytes is sampled between passes, so peakHeld_ is the largest value seen at pass
            // boundaries.
            peakHeld_ = std::max(peakHeld_, server_.HeldBytes());
        }
        side.join();
    }
    // Same sampling as PassWhile, but the check runs on this thread after each pass, and
    // WaitUntil's result is returned.
    bool PassUntil(const std::function<bool()>& check) {
        return WaitUntil([&] {
            server_.Run();
            peakHeld_ = std::max(peakHeld_, server_.HeldBytes());
            return check();
        });
    }

    TempFolder cacheFolder_{"srv-hostile"};
    // Members initialise in declaration order, so cacheFolder_ already exists when cache_ takes
    // its path.
    const std::filesystem::path cache_ = cacheFolder_.Path();
    ContentServer content_;
    LogCapture log_;
    CSessionServer server_;
    // Not reset between calls, so within a test it holds the peak over every PassWhile and
    // PassUntil call.
    std::size_t peakHeld_ = 0;
};

// Bytes vary inside each 4 KiB block through i*131, and the i/4096 term shifts whole blocks. For
// example, byte 0 is 0, while byte 4096 is (536576 + 1) cast to char, which is 1, so two blocks do
// not compare equal.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 4096);
    return bytes;
}

TEST_F(PassDriven, HugeDeclaredLengthClosesAtOnceAndHoldsNothing) {
    std::size_t streamed = 0;
    bool refused = false;
    PassWhile([&] {
        MovieClient movie;
        if (!movie.Connect(server_.GetPort()) || !movie.Handshake()) return;
        // A valid magic followed by a declared body length of 0xFFFFFFF0, just under 4 GiB.
        const std::string header = EncodeU32(proto::kPacketMagic) + EncodeU32(0xFFFFFFF0u);
        if (!movie.Send(header)) return;
        // Streams toward the declared length: the server must close long before
        // even this bounded amount has gone through.
        const std::string chunk(256 * 1024, 'x');
        while (streamed < 256 * kMiB && movie.Send(chunk)) streamed += chunk.size();
        // refused is true only if a send failed before the 256 MiB cap was reached.
        refused = streamed < 256 * kMiB;
    });
    EXPECT_TRUE(refused) << "streamed " << streamed << " bytes without being closed";
    // A peak under 1 MiB shows the server did not buffer toward the declared length.
    EXPECT_LT(peakHeld_, 1 * kMiB);
    EXPECT_EQ(log_.Count("packet size too large"), 1);
    // After the close, the session stays listed but holds zero bytes.
    ASSERT_TRUE(PassUntil([&] { return server_.ConnectedSessions() == 0; }));
    EXPECT_EQ(server_.ListedConnections(), 1) << "kept listed for its keep time";
    EXPECT_EQ(server_.HeldBytes(), 0u) << "but holding none of the peer's bytes";

    // Others are still served.
    const std::string plain = "still serving";
    // The cached copy is stored scrambled, and its dictionary value is the CRC-32 of the plain
    // text, so the copy matches and content_ never needs the name.
    WriteWholeFile(cache_ / "after.txt", Scrambled(plain));
    SetHashDictionaryEntry("after.txt", static_cast<std::int32_t>(Crc32(plain)));
    std::optional<FileAnswer> answer;
    PassWhile([&] {
        MovieClient movie;
        // A fresh connection shows the earlier refusal did not stop the server from serving
        // others.
        if (movie.Connect(server_.GetPort()) && movie.Handshake() &&
            movie.RequestFile(1, 2, 3, "", "after.txt"))
            answer = movie.ReadAnswer();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, plain);
}

// 400 answers of 1 MiB each come to about 400 MiB, far above kHeldBound, so the server has to stop
// reading requests rather than queue every answer.
TEST_F(PassDriven, PipelinedRequestsWaitForThePeerToReadAndAllArrive) {
    const std::string plain = Pattern(1 * kMiB);
    WriteWholeFile(cache_ / "big.dat", Scrambled(plain));
    SetHashDictionaryEntry("big.dat", static_cast<std::int32_t>(Crc32(plain)));
    constexpr std::uint32_t kRequests = 400;

    MovieClient movie;
    ASSERT_TRUE(movie.Connect(server_.GetPort()));
    ASSERT_TRUE(movie.Send(EncodeU32(proto::kClientHandshake)));
    std::string requests;
    for (std::uint32_t i = 0; i < kRequests; ++i)
        requests += Frame(GetFileBody(i, 0, 0, "", "big.dat"));
    ASSERT_TRUE(movie.Send(requests));
    // Not reading: the server answers until its limit and then waits.
    ASSERT_TRUE(PassUntil([&] {
        CSessionClient* session = server_.ListedSession(0);
        return session && session->InputPaused();
    }));
    // Fifty more passes while paused show that held memory stays under the bound and does not
    // creep upward.
    for (int pass = 0; pass < 50; ++pass) {
        server_.Run();
        peakHeld_ = std::max(peakHeld_, server_.HeldBytes());
    }
    EXPECT_LT(peakHeld_, kHeldBound);

    std::vector<bool> seen(kRequests, false);
    bool allGood = true;
    PassWhile([&] {
        if (movie.Read(4) != EncodeU32(proto::kServerHandshake)) {
            allGood = false;
            return;
        }
        // Answers are matched by echo1 rather than by order. The count check below needs each
        // index exactly once, since a duplicate would leave one index unset.
        for (std::uint32_t i = 0; i < kRequests; ++i) {
            const auto answer = movie.ReadAnswer();
            if (!answer || answer->failed || answer->echo1 >= kRequests ||
                answer->content != plain) {
                allGood = false;
                return;
            }
            seen[answer->echo1] = true;
        }
    });
    EXPECT_TRUE(allGood);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(kRequests));
    EXPECT_LT(peakHeld_, kHeldBound);
}

// The request count exceeds both fetch caps together by 40, so some misses must wait beyond the
// in-flight and waiting limits.
TEST_F(PassDriven, MissesBeyondTheFetchCapWaitInTheSession) {
    content_.Put("slow.dat", "late body");
    // Hold keeps content_ from answering slow.dat until Release, so the fetches stay in flight and
    // the session's counts can be read.
    content_.Hold("slow.dat");
    constexpr std::uint32_t kRequests =
        CSessionClient::kMaxFetchesInFlight + CSessionClient::kMaxWaitingFetches + 40;
    MovieClient movie;
    ASSERT_TRUE(movie.Connect(server_.GetPort()));
    ASSERT_TRUE(movie.Send(EncodeU32(proto::kClientHandshake)));
    std::string requests;
    for (std::uint32_t i = 0; i < kRequests; ++i)
        requests += Frame(GetFileBody(i, 0, 0, "", "slow.dat"));
    ASSERT_TRUE(movie.Send(requests));
    ASSERT_TRUE(PassUntil([&] {
        CSessionClient* session = server_.ListedSession(0);
        return session && session->WaitingFetches() == CSessionClient::kMaxWaitingFetches;
    }));
    // Twenty more passes show that neither count grows past its cap while the fetches stay held.
    for (int pass = 0; pass < 20; ++pass) server_.Run();
    CSessionClient* session = server_.ListedSession(0);
    EXPECT_EQ(session->FetchesInFlight(), CSessionClient::kMaxFetchesInFlight);
    EXPECT_EQ(session->WaitingFetches(), CSessionClient::kMaxWaitingFetches);

    content_.Release();
    std::uint32_t answered = 0;
    PassWhile([&] {
        if (movie.Read(4) != EncodeU32(proto::kServerHandshake)) return;
        while (answered < kRequests) {
            // Each answer gets 30 seconds because the held fetches complete only after Release, in
            // turns limited by the caps.
            const auto answer = movie.ReadAnswer(std::chrono::seconds(30));
            if (!answer || answer->failed || answer->content != "late body") return;
            ++answered;
        }
    });
    EXPECT_EQ(answered, kRequests);
}

// Files whose answer could not be framed: the size field or the body length
// would wrap. Sparse files, so nothing of that size is written.
struct Unframeable {
    const char* label;
    // Sparse file length; both values below give answers that do not fit a 32-bit field.
    std::uint64_t size;
};

class UnframeableFile : public ServerFixture, public testing::WithParamInterface<Unframeable> {};

// ftruncate makes a sparse file of the requested size; if the file system refuses that size, the
// test is skipped.
TEST_P(UnframeableFile, GetsAFailedAnswerWithoutAFetch) {
    const std::string name = std::string("huge/") + GetParam().label + ".png";
    std::filesystem::create_directories(CachePath(name).parent_path());
    const int fd = ::open(CachePath(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, static_cast<off_t>(GetParam().size)) == 0;
    ::close(fd);
    if (!sized) GTEST_SKIP() << "no sparse files of this size here";
    // Unlisted: the size (low 32 bits) is its check value, so the copy is current.
    Record(name, static_cast<std::int32_t>(static_cast<std::uint32_t>(GetParam().size)));
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(1, 2, 3, "echo", name));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->failed);
    EXPECT_EQ(answer->echoText, "echo");
    // A failed answer carries the address the file would be fetched from, which is the resource
    // base plus the name. RequestCount of 0 shows that no fetch was made.
    EXPECT_EQ(answer->address, content_.Base() + name);
    EXPECT_EQ(content_.RequestCount(name), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, UnframeableFile,
    testing::Values(Unframeable{"four_gib_and_more", (std::uint64_t{1} << 32) + 16},
                    Unframeable{"body_length_wraps", (std::uint64_t{1} << 32) - 1}),
    [](const auto& test) { return std::string(test.param.label); });

using ResourceBaseScheme = ServerFixture;

TEST_F(ResourceBaseScheme, OnlyWebAddressesAreTaken) {
    const TempFolder outsideFolder("srv-outside");
    const std::filesystem::path outside = outsideFolder.Path();
    WriteWholeFile(outside / "secret.txt", "not for movies");
    content_.Put("fine.txt", "from the web");
    struct Case {
        std::string base;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"file://" + outside.string() + "/", false},
        {"FILE://" + outside.string() + "/", false},
        {"ftp://127.0.0.1/", false},
        {"dict://127.0.0.1/", false},
        {outside.string() + "/", false},
        {"HTTP://127.0.0.1:" + content_.Base().substr(17), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        MovieClient movie;
        ASSERT_TRUE(ConnectMovie(movie));
        // Counts the refusal log line before the request, so each case checks for exactly one new
        // line or none.
        const int refusedBefore = log_.Count("资源地址设置error");
        ASSERT_TRUE(movie.Send(Frame(SetAddressesBody(cache_.string(), c.base))));
        const std::string name = c.taken ? "fine.txt" : "secret.txt";
        ASSERT_TRUE(movie.RequestFile(1, 0, 0, "", name));
        const auto answer = movie.ReadAnswer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(log_.Count("资源地址设置error"), refusedBefore + (c.taken ? 0 : 1));
        if (c.taken) {
            EXPECT_EQ(answer->content, "from the web");
        } else {
            // Fetched from the earlier base, where the name does not exist.
            EXPECT_TRUE(answer->failed);
            // A refused base leaves the earlier base in place, so the failed answer names
            // content_'s address.
            EXPECT_EQ(answer->address, content_.Base() + name);
            // Nothing from the outside folder is copied into the cache.
            EXPECT_FALSE(std::filesystem::exists(CachePath(name)));
        }
    }
    // The error_code overload keeps a failed removal from throwing at the end of the test.
    std::error_code ignored;
    std::filesystem::remove_all(outside, ignored);
}

using ConcurrentDictionary = ServerFixture;

TEST_F(ConcurrentDictionary, LoadsWhileSessionsAreServed) {
    const std::string plain = "served during loads";
    WriteWholeFile(CachePath("during.txt"), Scrambled(plain));
    Record("during.txt", static_cast<std::int32_t>(Crc32(plain)));
    std::string image;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "set/" + std::to_string(i) + ".dat";
        // Same record layout as in the dictionary tests: a length byte, the name, then a
        // little-endian u32. Names run from "set/0.dat" to "set/1999.dat".
        image += static_cast<char>(name.size()) + name + EncodeU32(static_cast<std::uint32_t>(i));
    }
    const auto dictionary = cache_ / "dict.bin";
    WriteWholeFile(dictionary, image);

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> wrong{0};
    std::thread movieSide([&] {
        MovieClient movie;
        if (!ConnectMovie(movie)) return;
        for (std::uint32_t i = 0; !stop; ++i) {
            const auto answer =
                movie.RequestFile(i, 0, 0, "", "during.txt") ? movie.ReadAnswer() : std::nullopt;
            if (!answer || answer->content != plain)
                wrong++;
            else
                answered++;
        }
    });
    // Twenty loads of the same image run while the movie thread keeps requesting during.txt; every
    // answer must stay correct throughout.
    for (int load = 0; load < 20; ++load)
        ASSERT_TRUE(FileServer::LoadHashDictionary(dictionary.string()));
    // The WaitUntil result is not asserted here; the count check after join covers it.
    WaitUntil([&] { return answered.load() >= 20; });
    stop = true;
    movieSide.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(answered.load(), 20);
    // Later loads keep the first value for a name, so the value stays 1999.
    EXPECT_EQ(LookupHashDictionary("set/1999.dat"), 1999);
}

struct Nobody {
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<Nobody> FindNobody() {
    const passwd* entry = ::getpwnam("nobody");
    // A user equal to our own effective uid is no use, because the tests need a connection from a
    // different user.
    if (!entry || entry->pw_uid == ::geteuid()) return std::nullopt;
    return Nobody{entry->pw_uid, entry->pw_gid};
}

// Runs in a forked child, whose only thread is the caller: plain system calls.
bool SwitchUser(const Nobody& who) {
    // The group list and gid change before the uid, because once root's uid is dropped the group
    // ids can no longer be changed. Raw syscalls change only the calling thread, which in the
    // forked child is the whole process.
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 &&
           ::syscall(SYS_setresgid, who.gid, who.gid, who.gid) == 0 &&
           ::syscall(SYS_setresuid, who.uid, who.uid, who.uid) == 0;
}

sockaddr_in Loopback(int port) {
    // Port 0 lets bind pick a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Waits for a child with a bound; kills it when the bound passes.
int WaitChild(pid_t child, std::chrono::milliseconds wait = std::chrono::milliseconds(15000)) {
    int status = 0;
    // Polls with WNOHANG until the bound passes. A child still running is then killed and reaped,
    // so it is not left behind. The result is -1 for a timeout or an abnormal end, and otherwise
    // the child's exit code.
    const bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, wait);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using ForeignUser = ServerFixture;

TEST_F(ForeignUser, PeerOfAnotherUserIsClosedWithoutAnAnswer) {
    // Only root can switch to nobody in the forked child.
    if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    const auto nobody = FindNobody();
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const sockaddr_in server = Loopback(port_);
    const std::string hello =
        EncodeU32(proto::kClientHandshake) + Frame(GetFileBody(1, 2, 3, "", "anything.txt"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 0: closed without a byte; 1: got bytes; 2+: could not try.
        if (!SwitchUser(*nobody)) ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
            ::_exit(3);
        ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
        // A closed connection makes the socket readable; recv then returns 0 and the child exits
        // with 0.
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1) ::_exit(4);
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        ::_exit(n > 0 ? 1 : 0);
    }
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_TRUE(log_.WaitFor("refused connection from 127.0.0.1"));
    // Exactly one log line names nobody's uid, so the refusal is logged once for that connection.
    EXPECT_EQ(log_.Count("of user " + std::to_string(nobody->uid)), 1);

    MovieClient own;
    EXPECT_TRUE(ConnectMovie(own)) << "the launcher's own user is still served";
}

// The owner lookup itself, by both sources, for a connection of this user and
// one of another.
class PeerOwner : public testing::TestWithParam<PeerOwnerSource> {};

TEST_P(PeerOwner, NamesTheUserOfTheConnectingSocket) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Accepts the next connection and looks up its owner from the peer and local addresses. It
    // then closes the accepted socket so a child blocked in recv returns, and reaps that child.
    auto ownerOfNext = [&](pid_t child) -> std::optional<uid_t> {
        pollfd wait{listener, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1) return std::nullopt;
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int accepted = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        sockaddr_in local{};
        socklen_t localLength = sizeof local;
        ::getsockname(accepted, reinterpret_cast<sockaddr*>(&local), &localLength);
        const auto owner = FindPeerSocketOwner(peer, local, GetParam());
        ::close(accepted);  // lets a child waiting for the close end
        if (child > 0) WaitChild(child);
        return owner;
    };

    MovieClient own;
    ASSERT_TRUE(own.Connect(ntohs(address.sin_port)));
    // The first connection comes from this process, so its owner must be our effective uid.
    EXPECT_EQ(ownerOfNext(0), ::geteuid());

    const auto nobody = FindNobody();
    // The other-user half runs only as root and only when a user named nobody exists; otherwise
    // only the own-user lookup is checked.
    if (::geteuid() == 0 && nobody) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!SwitchUser(*nobody)) ::_exit(2);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                ::_exit(3);
            char byte;
            ::recv(fd, &byte, 1, 0);  // until the parent closes
            ::_exit(0);
        }
        EXPECT_EQ(ownerOfNext(child), nobody->uid);
    }
    ::close(listener);
}

INSTANTIATE_TEST_SUITE_P(Sources, PeerOwner,
                         testing::Values(PeerOwnerSource::SocketDiagnostics,
                                         PeerOwnerSource::ProcNetTcp),
                         [](const auto& test) {
                             return test.param == PeerOwnerSource::SocketDiagnostics
                                        ? std::string("SocketDiagnostics")
                                        : std::string("ProcNetTcp");
                         });

}  // namespace
}  // namespace launcher::test
