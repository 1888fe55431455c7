// Soak of the resource server under many misbehaving peers at once, on loopback.
// The server runs in a child process so that its resident memory is its own;
// 200 connections mix well-behaved movies with peers that stream toward a huge
// declared length, pipeline requests for a large file without reading, ask for
// missing files, send garbage or half packets, or vanish. Prints one JSON line:
// idle and peak resident memory of the server and the answers per second.
//   fileserver_soak [SECONDS] [CONNECTIONS] [mixed|stream]
// "stream" runs one hostile peer alone that streams toward a huge declared length,
// reconnecting whenever it is closed, until 1 GiB has gone out (or time is up).
#include "cacheformat/CheckValue.h"
#include "cacheformat/ResourceTransforms.h"
#include "fileserver/FileServer.h"
#include "fileserver/HashDictionary.h"
#include "fileserver/SessionProtocol.h"
#include "http/CCurlHttpClient.h"
#include "resourcefetch/HttpResourceFetcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace proto = launcher::protocol;
using Clock = std::chrono::steady_clock;

// Name and length of one file both written to the cache by main and registered in the hash
// dictionary by the server child.
struct CachedFile {
    std::string name;
    std::size_t size;
};
// Sizes 4 KiB, 64 KiB and 1 MiB; large.dat is the one the pipeliners, large readers and vanishers
// ask for.
const CachedFile kFiles[] = {{"small.dat", 4096}, {"medium.dat", 65536}, {"large.dat", 1 << 20}};

// Seeding with the size makes the parent and the forked server produce identical bytes, so the CRC
// registered in the child matches the content the parent stored.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (auto& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Encodes byte by byte, lowest first, so the result is little-endian whatever the host order.
std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// Two-byte little-endian length, the text, then a NUL; "small.dat" becomes 2 + 9 + 1 = 12 bytes,
// and the empty string 3 bytes.
std::string Str(const std::string& text) {
    return std::string{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)} +
           text + std::string(1, '\0');
}

// Body is one fixed byte, the id, two zero fields, an empty string and the name: for "small.dat" 1
// + 12 + 3 + 12 = 28 bytes, 36 with the 8-byte frame.
std::string GetFile(std::uint32_t id, const std::string& name) {
    const std::string body = std::string(1, '\2') + U32(id) + U32(0) + U32(0) + Str("") + Str(name);
    return U32(proto::kPacketMagic) + U32(static_cast<std::uint32_t>(body.size())) + body;
}

// The server, in the child: serves the prepared cache; misses go to a closed port.
[[noreturn]] void RunServer(const std::filesystem::path& cache, int reportFd) {
    // Each CRC is computed over the unscrambled pattern, while main writes the scrambled copy to
    // disk.
    SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
    for (const auto& file : kFiles) {
        const std::string plain = Pattern(file.size, static_cast<unsigned>(file.size));
        launcher::SetHashDictionaryEntry(
            file.name,
            static_cast<std::int32_t>(::crc32(0, reinterpret_cast<const Bytef*>(plain.data()),
                                              static_cast<uInt>(plain.size()))));
    }
    // The child exits at once if the HTTP client does not start; the parent then reads no port and
    // reports that the server did not start.
    if (!CCurlHttpClient::GetInstance()->Start()) std::_Exit(1);
    FileServer::SetResourceFetcher(&launcher::HttpResourceFetcher::Shared());
    const int port = FileServer::Start(31000 + static_cast<int>(::getpid() % 2000));
    FileServer::StartProcessing();
    FileServer::SetLocalRoot(cache.string());
    FileServer::SetResourceBase("http://127.0.0.1:1/");
    // Writing the port releases the parent's blocking read; the child then sleeps in pause() until
    // the parent kills it.
    [[maybe_unused]] const ssize_t n = ::write(reportFd, &port, sizeof port);
    for (;;) ::pause();
}

// Returns the number after a /proc status field such as "VmRSS:"; atol skips the spaces and stops
// at the " kB" unit, and -1 means the field was not found.
long ResidentKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// One client connection; after any failed connect, send or receive ok_ stays false and every later
// call returns false without touching the socket.
class Peer {
public:
    explicit Peer(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Two-second send and receive timeouts turn a stalled server into a failed call, so a peer
        // thread cannot block past the run.
        const timeval wait{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Peer() { ::close(fd_); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Send(const std::string& bytes) {
        for (std::size_t at = 0; ok_ && at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                ok_ = false;
            else
                at += static_cast<std::size_t>(n);
        }
        return ok_;
    }
    // Reads exactly count bytes, appending them to into when given and discarding them otherwise.
    bool Read(std::size_t count, std::string* into = nullptr) {
        char block[65536];
        while (ok_ && count > 0) {
            const ssize_t n = ::recv(fd_, block, std::min(count, sizeof block), 0);
            if (n <= 0)
                ok_ = false;
            else {
                if (into) into->append(block, static_cast<std::size_t>(n));
                count -= static_cast<std::size_t>(n);
            }
        }
        return ok_;
    }
    bool Handshake() {
        std::string answer;
        return Send(U32(proto::kClientHandshake)) && Read(4, &answer) &&
               answer == U32(proto::kServerHandshake);
    }
    // One framed answer; its body length.
    bool ReadAnswer(std::size_t* length = nullptr) {
        std::string header;
        if (!Read(8, &header)) return false;
        std::uint32_t n = 0;
        std::memcpy(&n, header.data() + 4, 4);
        if (length) *length = n;
        return Read(n);
    }
    bool ok() const { return ok_; }
    // A linger time of zero makes the destructor's close send a reset instead of an orderly
    // shutdown.
    void Reset() {
        const linger reset{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

enum class Kind {
    Movie,
    LargeReader,
    Pipeliner,
    Streamer,
    MissSpammer,
    Garbage,
    HalfPacket,
    Vanisher
};

// Counters shared by every peer thread; hostileBytes also ends the stream mode once it reaches the
// limit.
struct Totals {
    std::atomic<long> answers{0};
    std::atomic<long> answerBytes{0};
    std::atomic<long> hostileBytes{0};
    std::atomic<long> hostileClosed{0};
    std::atomic<long> connections{0};
};

void RunPeer(Kind kind, int port, unsigned id, Clock::time_point end, long streamLimit,
             Totals& totals) {
    std::mt19937 random(id);
    // Each pass opens a fresh connection, so a peer the server closes simply reconnects until time
    // is up or the streamed total reaches streamLimit.
    while (Clock::now() < end && totals.hostileBytes < streamLimit) {
        Peer peer(port);
        totals.connections++;
        // A failed connect or handshake still counts as a connection and goes straight to the next
        // attempt.
        if (!peer.ok() || !peer.Handshake()) continue;
        switch (kind) {
            case Kind::Movie:
            case Kind::LargeReader: {
                const std::string name =
                    kind == Kind::Movie ? (random() % 2 ? "small.dat" : "medium.dat") : "large.dat";
                // At most 50 requests per connection, one answer read before the next request is
                // sent.
                for (int i = 0; i < 50 && Clock::now() < end; ++i) {
                    std::size_t length = 0;
                    if (!peer.Send(GetFile(id, name)) || !peer.ReadAnswer(&length)) break;
                    totals.answers++;
                    totals.answerBytes += static_cast<long>(length);
                }
                break;
            }
            case Kind::Pipeliner: {
                std::string burst;
                // 400 requests for the 1 MiB file go out together and nothing is read for two
                // seconds, so the server's answers back up on this connection.
                for (std::uint32_t i = 0; i < 400; ++i) burst += GetFile(i, "large.dat");
                if (!peer.Send(burst)) break;
                std::this_thread::sleep_for(std::chrono::seconds(2));  // not reading meanwhile
                for (int i = 0; i < 400 && Clock::now() < end; ++i) {
                    std::size_t length = 0;
                    if (!peer.ReadAnswer(&length)) break;
                    totals.answers++;
                    totals.answerBytes += static_cast<long>(length);
                }
                break;
            }
            case Kind::Streamer: {
                // The header declares a body of 0xFFFFFFF0 bytes that is never finished; chunks
                // are counted only after they are fully sent.
                if (!peer.Send(U32(proto::kPacketMagic) + U32(0xFFFFFFF0u))) break;
                const std::string chunk(64 * 1024, 'x');
                while (Clock::now() < end && totals.hostileBytes < streamLimit && peer.Send(chunk))
                    totals.hostileBytes += 64 * 1024;
                // Any failed send, whether the server closed the connection or the send timed out,
                // counts here; leaving at the deadline or limit does not.
                if (!peer.ok()) totals.hostileClosed++;
                break;
            }
            case Kind::MissSpammer: {
                std::string burst;
                for (std::uint32_t i = 0; i < 100; ++i)
                    burst += GetFile(i, "missing/" + std::to_string(random()) + ".dat");
                if (!peer.Send(burst)) break;
                for (int i = 0; i < 100 && peer.ReadAnswer(); ++i) totals.answers++;
                break;
            }
            case Kind::Garbage: {
                // Between 1 and 4000 random bytes, after which the connection is closed.
                std::string noise(1 + random() % 4000, '\0');
                for (auto& c : noise) c = static_cast<char>(random());
                peer.Send(noise);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                break;
            }
            case Kind::HalfPacket: {
                const std::string packet = GetFile(id, "small.dat");
                // Sends the first half of a valid request and holds the connection open for half a
                // second before closing it.
                peer.Send(packet.substr(0, packet.size() / 2));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                break;
            }
            case Kind::Vanisher:
                // Sends one request and resets the connection without reading the answer.
                peer.Send(GetFile(id, "large.dat"));
                peer.Reset();
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const bool streamOnly = argc > 3 && std::string(argv[3]) == "stream";
    // Stream mode forces one connection; otherwise the second argument applies, with 200 as the
    // default.
    const int connections = streamOnly ? 1 : argc > 2 ? std::atoi(argv[2]) : 200;
    // 1 GiB in stream mode; in mixed mode the limit is never reached.
    const long streamLimit = streamOnly ? 1024L * 1024 * 1024 : std::numeric_limits<long>::max();
    ::signal(SIGPIPE, SIG_IGN);

    const auto cache =
        std::filesystem::temp_directory_path() / ("fileserver-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache);
    for (const auto& file : kFiles) {
        std::string stored = Pattern(file.size, static_cast<unsigned>(file.size));
        // The files on disk are stored scrambled, the same way as in the latency benchmark.
        ScrambleWords(stored.data(), static_cast<int>(std::min<std::size_t>(stored.size(), 256)));
        std::ofstream(cache / file.name, std::ios::binary) << stored;
    }

    int report[2];
    if (::pipe(report) != 0) return 1;
    const pid_t server = ::fork();
    // The forked child becomes the server and never returns from RunServer.
    if (server == 0) {
        ::close(report[0]);
        RunServer(cache, report[1]);
    }
    ::close(report[1]);
    int port = -1;
    if (::read(report[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port) || port <= 0) {
        std::fprintf(stderr, "server did not start\n");
        ::kill(server, SIGKILL);
        return 1;
    }
    // Half a second lets the server settle before its idle resident size is taken as the baseline.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long idle = ResidentKiB(server, "VmRSS:");

    // The mix, per 20 connections: 10 movies, 2 large readers, 2 pipeliners,
    // 2 streamers, 1 miss spammer, 1 garbage, 1 half packet, 1 vanisher.
    const Kind pattern[20] = {
        Kind::Movie,       Kind::Movie,       Kind::Movie,     Kind::Movie,      Kind::Movie,
        Kind::Movie,       Kind::Movie,       Kind::Movie,     Kind::Movie,      Kind::Movie,
        Kind::LargeReader, Kind::LargeReader, Kind::Pipeliner, Kind::Pipeliner,  Kind::Streamer,
        Kind::Streamer,    Kind::MissSpammer, Kind::Garbage,   Kind::HalfPacket, Kind::Vanisher};
    Totals totals;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::atomic<long> peak{idle};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), ResidentKiB(server, "VmRSS:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::vector<std::thread> peers;
    for (int i = 0; i < connections; ++i)
        peers.emplace_back(RunPeer, streamOnly ? Kind::Streamer : pattern[i % 20], port,
                           static_cast<unsigned>(i), end, streamLimit, std::ref(totals));
    for (auto& peer : peers) peer.join();
    // Measured after every peer has joined, so it can exceed the requested seconds while peers
    // finish their current step, such as a pipeliner's two-second pause.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    sampler.join();
    // VmHWM is the kernel's own high-water mark and catches peaks that fall between the 50 ms
    // samples.
    const long highWater = ResidentKiB(server, "VmHWM:");
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);

    std::printf(
        "{\"bench\":\"soak\",\"mix\":\"%s\",\"seconds\":%.1f,\"connections\":%d,\"idleRssKiB\":%ld,"
        "\"peakRssKiB\":%ld,\"highWaterKiB\":%ld,\"peakAboveIdleMiB\":%.1f,\"answersPerSecond\":%."
        "0f,"
        "\"answerMegabytesPerSecond\":%.1f,\"hostileMegabytesStreamed\":%.1f,"
        "\"hostileClosedByServer\":%ld,\"connectionsMade\":%ld}\n",
        streamOnly ? "stream" : "mixed", elapsed, connections, idle, peak.load(), highWater,
        static_cast<double>(std::max(peak.load(), highWater) - idle) / 1024.0,
        static_cast<double>(totals.answers.load()) / elapsed,
        static_cast<double>(totals.answerBytes.load()) / elapsed / 1048576.0,
        static_cast<double>(totals.hostileBytes.load()) / 1048576.0, totals.hostileClosed.load(),
        totals.connections.load());
    return 0;
}
