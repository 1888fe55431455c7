// Drives a server with keep-alive requests for one file from several connections
// for a fixed time and prints requests/s, MB/s and latency percentiles as JSON.
//   fileserver_loadgen resource|http PORT NAME CONNECTIONS SECONDS [HANDSHAKE]
// resource: the movie protocol (HANDSHAKE is the client value printed by
// `launcher-tool serve`); http: HTTP/1.1 GET against any web server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Buffered reader over one connection.
class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}
    bool Fill() {
        if (start_ > 0 && start_ == buffer_.size()) buffer_.clear(), start_ = 0;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    bool Need(std::size_t n) {
        while (buffer_.size() - start_ < n)
            if (!Fill()) return false;
        return true;
    }
    const char* Data() const { return buffer_.data() + start_; }
    std::size_t Available() const { return buffer_.size() - start_; }
    void Consume(std::size_t n) { start_ += n; }

private:
    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;
};

std::uint32_t U32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string Le32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string ResourceRequest(const std::string& name, std::uint32_t echo) {
    std::string body(1, '\x02');
    body += Le32(echo) + Le32(0) + Le32(0);
    body += std::string("\0\0\0", 3);  // empty echo text
    body += std::string(1, static_cast<char>(name.size() & 0xFF)) + std::string(1, static_cast<char>(name.size() >> 8));
    body += name + std::string(1, '\0');
    return Le32(0xCCEECCFFu) + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// Bytes of content in one answer, or -1.
long ReadResourceAnswer(Reader& reader) {
    if (!reader.Need(8)) return -1;
    const std::uint32_t length = U32(reader.Data() + 4);
    reader.Consume(8);
    if (!reader.Need(length)) return -1;
    const char* body = reader.Data();
    const std::size_t textLength = static_cast<unsigned char>(body[13]) | (static_cast<unsigned char>(body[14]) << 8);
    const std::size_t at = 13 + 2 + textLength + 1;
    const bool failed = body[at] != 0;
    const std::uint32_t size = U32(body + at + 1);
    reader.Consume(length);
    return failed ? -1 : static_cast<long>(size);
}

long ReadHttpAnswer(Reader& reader) {
    for (;;) {
        const std::string_view view(reader.Data(), reader.Available());
        const std::size_t end = view.find("\r\n\r\n");
        if (end != std::string_view::npos) {
            std::string head(view.substr(0, end));
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
            const std::size_t field = head.find("content-length:");
            if (head.compare(0, 12, "http/1.1 200") != 0 || field == std::string::npos) return -1;
            const long length = std::atol(head.c_str() + field + 15);
            reader.Consume(end + 4);
            if (!reader.Need(static_cast<std::size_t>(length))) return -1;
            reader.Consume(static_cast<std::size_t>(length));
            return length;
        }
        if (!reader.Fill()) return -1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s resource|http PORT NAME CONNECTIONS SECONDS [HANDSHAKE]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const int port = std::atoi(argv[2]);
    const std::string name = argv[3];
    const int connections = std::max(1, std::atoi(argv[4]));
    const double seconds = std::atof(argv[5]);
    const auto handshake = static_cast<std::uint32_t>(argc > 6 ? std::strtoul(argv[6], nullptr, 10) : 0);
    const bool resource = mode == "resource";

    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::vector<long> bytes(static_cast<std::size_t>(connections), 0);
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            const int fd = Connect(port);
            if (fd < 0) {
                ++failures;
                return;
            }
            Reader reader(fd);
            if (resource) {
                if (!SendAll(fd, Le32(handshake)) || !reader.Need(4)) {
                    ++failures;
                    ::close(fd);
                    return;
                }
                reader.Consume(4);
            }
            const std::string request = resource ? ResourceRequest(name, static_cast<std::uint32_t>(c))
                                                 : "GET /" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            while (Clock::now() < deadline) {
                const auto t0 = Clock::now();
                if (!SendAll(fd, request)) break;
                const long got = resource ? ReadResourceAnswer(reader) : ReadHttpAnswer(reader);
                if (got < 0) {
                    ++failures;
                    break;
                }
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                bytes[static_cast<std::size_t>(c)] += got;
            }
            ::close(fd);
        });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    long totalBytes = 0;
    for (int c = 0; c < connections; ++c) {
        all.insert(all.end(), latencies[static_cast<std::size_t>(c)].begin(), latencies[static_cast<std::size_t>(c)].end());
        totalBytes += bytes[static_cast<std::size_t>(c)];
    }
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))]; };
    std::printf(
        "{\"mode\":\"%s\",\"name\":\"%s\",\"connections\":%d,\"requests\":%zu,\"requestsPerSecond\":%.0f,"
        "\"megabytesPerSecond\":%.1f,\"p50us\":%.0f,\"p99us\":%.0f,\"failures\":%ld}\n",
        mode.c_str(), name.c_str(), connections, all.size(), all.size() / seconds, totalBytes / seconds / 1e6,
        percentile(0.5), percentile(0.99), failures.load());
    return failures.load() == 0 ? 0 : 1;
}
