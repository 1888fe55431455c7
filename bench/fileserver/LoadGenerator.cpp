// Drives a server with keep-alive requests for one file from several connections
// for a fixed time and prints requests/s, MB/s and latency percentiles as JSON.
//   fileserver_loadgen [--depth N] resource|http PORT NAME CONNECTIONS SECONDS [HANDSHAKE]
// resource: the movie protocol (HANDSHAKE is the client value printed by
// `launcher-tool serve`); http: HTTP/1.1 GET against any web server.
// --depth N keeps N requests outstanding on every connection (default 1): the
// resource protocol matches answers by their echo values, HTTP pipelines N GETs.
// Only answers that complete before the deadline count.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A server that stops answering must end the run, not hang it.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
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
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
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

std::string ResourceRequest(const std::string& name, std::uint32_t connection, std::uint32_t slot) {
    std::string body(1, '\x02');
    body += Le32(connection) + Le32(slot) + Le32(0);
    body += std::string("\0\0\0", 3);  // empty echo text
    body += std::string(1, static_cast<char>(name.size() & 0xFF)) +
            std::string(1, static_cast<char>(name.size() >> 8));
    body += name + std::string(1, '\0');
    return Le32(0xCCEECCFFu) + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// Bytes of content in one answer, or -1; *slot receives the answer's echo2.
long ReadResourceAnswer(Reader& reader, std::uint32_t* slot) {
    if (!reader.Need(8)) return -1;
    const std::uint32_t length = U32(reader.Data() + 4);
    reader.Consume(8);
    if (!reader.Need(length)) return -1;
    const char* body = reader.Data();
    *slot = U32(body + 5);
    const std::size_t textLength =
        static_cast<unsigned char>(body[13]) | (static_cast<unsigned char>(body[14]) << 8);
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
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char c) { return std::tolower(c); });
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
    int depth = 1;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc)
            depth = std::max(1, std::atoi(argv[++i]));
        else
            args.emplace_back(argv[i]);
    }
    if (args.size() < 5) {
        std::fprintf(
            stderr,
            "usage: %s [--depth N] resource|http PORT NAME CONNECTIONS SECONDS [HANDSHAKE]\n",
            argv[0]);
        return 2;
    }
    const std::string mode = args[0];
    const int port = std::atoi(args[1].c_str());
    const std::string name = args[2];
    const int connections = std::max(1, std::atoi(args[3].c_str()));
    const double seconds = std::atof(args[4].c_str());
    const auto handshake = static_cast<std::uint32_t>(
        args.size() > 5 ? std::strtoul(args[5].c_str(), nullptr, 10) : 0);
    const bool resource = mode == "resource";

    // Connections open one after the other, each handshake complete before the next
    // connect: the resource server's listen backlog is small and it pauses after each
    // accept, so a burst would drop SYNs and the one-second retries would distort the
    // figures. A refused connect is retried a bounded number of times.
    std::atomic<long> failures{0};
    std::vector<int> fds;
    for (int c = 0; c < connections; ++c) {
        int fd = -1;
        for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
            fd = Connect(port);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (fd >= 0 && resource) {
            Reader reader(fd);
            if (!SendAll(fd, Le32(handshake)) || !reader.Need(4)) {
                ::close(fd);
                fd = -1;
            }
        }
        if (fd < 0)
            ++failures;
        else
            fds.push_back(fd);
    }

    std::vector<std::vector<double>> latencies(fds.size());
    std::vector<long> bytes(fds.size(), 0);
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < fds.size(); ++c) {
        threads.emplace_back([&, c] {
            const int fd = fds[c];
            Reader reader(fd);
            const std::string httpRequest = "GET /" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            std::vector<std::string> resourceRequests;
            for (int slot = 0; slot < depth; ++slot)
                resourceRequests.push_back(ResourceRequest(name, static_cast<std::uint32_t>(c),
                                                           static_cast<std::uint32_t>(slot)));
            // Send times: by slot for the resource protocol (answers are matched by
            // echo2), in order for HTTP (pipelined answers keep the request order).
            std::vector<Clock::time_point> sentAt(static_cast<std::size_t>(depth));
            std::deque<Clock::time_point> httpSent;
            std::string first;
            const auto start = Clock::now();
            for (int slot = 0; slot < depth; ++slot) {
                first += resource ? resourceRequests[static_cast<std::size_t>(slot)] : httpRequest;
                sentAt[static_cast<std::size_t>(slot)] = start;
                httpSent.push_back(start);
            }
            if (!SendAll(fd, first)) {
                ++failures;
                ::close(fd);
                return;
            }
            for (;;) {
                std::uint32_t slot = 0;
                const long got =
                    resource ? ReadResourceAnswer(reader, &slot) : ReadHttpAnswer(reader);
                const auto now = Clock::now();
                if (now >= deadline) break;
                if (got < 0 || slot >= static_cast<std::uint32_t>(depth)) {
                    ++failures;
                    break;
                }
                Clock::time_point t0;
                if (resource) {
                    t0 = sentAt[slot];
                } else {
                    t0 = httpSent.front();
                    httpSent.pop_front();
                }
                latencies[c].push_back(std::chrono::duration<double, std::micro>(now - t0).count());
                bytes[c] += got;
                if (resource)
                    sentAt[slot] = now;
                else
                    httpSent.push_back(now);
                if (!SendAll(fd, resource ? resourceRequests[slot] : httpRequest)) {
                    ++failures;
                    break;
                }
            }
            ::close(fd);
        });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    long totalBytes = 0;
    for (std::size_t c = 0; c < fds.size(); ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        totalBytes += bytes[c];
    }
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) {
        return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))];
    };
    std::printf(
        "{\"mode\":\"%s\",\"name\":\"%s\",\"connections\":%d,\"depth\":%d,\"requests\":%zu,"
        "\"requestsPerSecond\":%.0f,"
        "\"megabytesPerSecond\":%.1f,\"p50us\":%.0f,\"p99us\":%.0f,\"failures\":%ld}\n",
        mode.c_str(), name.c_str(), connections, depth, all.size(), all.size() / seconds,
        totalBytes / seconds / 1e6, percentile(0.5), percentile(0.99), failures.load());
    return failures.load() == 0 ? 0 : 1;
}
