// Round-trip latency of the resource server over loopback: a cache hit on an
// open connection for several file sizes, and connect + handshake + first answer.
#include "cacheformat/CheckValue.h"
#include "cacheformat/ResourceTransforms.h"
#include "fileserver/FileServer.h"
#include "fileserver/HashDictionary.h"
#include "fileserver/SessionProtocol.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace proto = launcher::protocol;

// Copies the value's bytes in host order, so the fields come out little-endian only on a
// little-endian host.
std::string Le32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Shared fixture: a private temporary cache directory, the running server's port, and three stored
// files of 64, 4096 and 262144 bytes that the benchmarks ask for by name.
struct Server {
    std::filesystem::path cache;
    int port = -1;

    Server() {
        // Ignoring SIGPIPE keeps the process alive when a send reaches a socket the server has
        // already closed.
        std::signal(SIGPIPE, SIG_IGN);
        cache =
            std::filesystem::temp_directory_path() / ("srv-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(cache);
        // Only cache hits are measured: the server gets no fetcher.
        SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
        // The port is spread by process id so that parallel runs differ; pid 12345 gives 26000 +
        // 345 * 10 = 29450.
        port = FileServer::Start(26000 + ::getpid() % 1000 * 10);
        FileServer::StartProcessing();
        FileServer::SetLocalRoot(cache.string());
        FileServer::SetResourceBase("http://127.0.0.1:1/");
        for (std::size_t size : {64u, 4096u, 262144u})
            Store("f" + std::to_string(size) + ".dat", size);
    }
    ~Server() {
        FileServer::Shutdown();
        std::filesystem::remove_all(cache);
    }
    // The hash dictionary gets the CRC-32 of the plain bytes, taken before ScrambleWords changes
    // the first min(size, 256) bytes of the copy written to disk.
    void Store(const std::string& name, std::size_t size) {
        std::string plain(size, '\0');
        // Byte i is i * 31 truncated to 8 bits, so the content repeats every 256 bytes.
        for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 31);
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(size));
        launcher::SetHashDictionaryEntry(name, static_cast<std::int32_t>(crc));
        ScrambleWords(plain.data(), static_cast<int>(std::min<std::size_t>(size, 256)));
        std::ofstream(cache / name, std::ios::binary)
            .write(plain.data(), static_cast<std::streamsize>(size));
    }
};

Server& TheServer() {
    // Function-local static: the server is set up on first use by any benchmark and torn down once
    // at program exit.
    static Server server;
    return server;
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

bool ReadExactly(int fd, std::string& out, std::size_t n) {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

std::string Request(const std::string& name) {
    // Body: one fixed leading byte, the 32-bit fields 1, 2 and 3, three zero bytes, then the name
    // behind a one-byte length and a zero byte, ending in a NUL; the magic and body length frame
    // it.
    const std::string body = std::string(1, '\x02') + Le32(1) + Le32(2) + Le32(3) +
                             std::string("\0\0\0", 3) +
                             std::string(1, static_cast<char>(name.size())) + std::string(1, '\0') +
                             name + std::string(1, '\0');
    return Le32(proto::kPacketMagic) + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// Reads the 8-byte frame header, takes the body length from its bytes 4 to 7, then reads exactly
// that many bytes into the same scratch buffer, overwriting the header.
bool ReadAnswer(int fd, std::string& scratch) {
    if (!ReadExactly(fd, scratch, 8)) return false;
    std::uint32_t length;
    std::memcpy(&length, scratch.data() + 4, 4);
    return ReadExactly(fd, scratch, length);
}

void BM_CacheHitRoundTrip(benchmark::State& state) {
    Server& server = TheServer();
    const int fd = Connect(server.port);
    std::string scratch;
    ::send(fd, Le32(proto::kClientHandshake).data(), 4, 0);
    // The 4-byte handshake reply is read before the timed loop, so only request-answer round trips
    // are measured.
    ReadExactly(fd, scratch, 4);
    const std::string request = Request("f" + std::to_string(state.range(0)) + ".dat");
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (!ReadAnswer(fd, scratch)) state.SkipWithError("no answer");
    }
    // Counts only file content per iteration, not the frame header or the answer's other fields.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    ::close(fd);
}
BENCHMARK(BM_CacheHitRoundTrip)
    ->Arg(64)
    ->Arg(4096)
    ->Arg(262144)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_ConnectHandshakeFirstAnswer(benchmark::State& state) {
    Server& server = TheServer();
    const std::string request = Request("f64.dat");
    std::string scratch;
    for (auto _ : state) {
        // Each iteration pays for a new connection; handshake and request leave in one send, then
        // the 4-byte handshake reply and the framed answer are read in that order.
        const int fd = Connect(server.port);
        ::send(fd, (Le32(proto::kClientHandshake) + request).data(), 4 + request.size(),
               MSG_NOSIGNAL);
        if (!ReadExactly(fd, scratch, 4) || !ReadAnswer(fd, scratch))
            state.SkipWithError("no answer");
        ::close(fd);
    }
}
BENCHMARK(BM_ConnectHandshakeFirstAnswer)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
