/*
 * Builds the client side of the session protocol for tests and parses what the server sends back.
 * Requests are little-endian u32s, length-prefixed nul-terminated strings and frames of magic plus
 * body length. MovieClient owns one loopback TCP socket: Connect opens it, Send writes every byte,
 * Handshake exchanges the handshake words, and RequestFile with ReadAnswer sends one framed
 * get-file body and parses one framed answer. Each read waits at most its given time in total
 * across its polls, and Connect closes any earlier socket first.
 */
#include "MovieClient.h"

#include "fileserver/SessionProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace launcher::test {

namespace proto = launcher::protocol;
using Clock = std::chrono::steady_clock;

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
std::string EncodeU32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

// Writes a two-byte length (low byte first), the text, then a terminating 0 that the length does
// not count. For example, "ab" becomes 02 00 61 62 00. Text must be under 65536 bytes.
std::string EncodeString(std::string_view text) {
    std::string out;
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
    out.append(text);
    out.push_back('\0');
    return out;
}

std::string Frame(std::string_view body) {
    return EncodeU32(proto::kPacketMagic) + EncodeU32(static_cast<std::uint32_t>(body.size())) +
           std::string(body);
}

std::string GetFileBody(std::uint32_t e1, std::uint32_t e2, std::uint32_t e3,
                        std::string_view echoText, std::string_view name) {
    // The body is one command byte, three echo values, the echo text and then the file name.
    return std::string(1, static_cast<char>(proto::kCommandGetFile)) + EncodeU32(e1) +
           EncodeU32(e2) + EncodeU32(e3) + EncodeString(echoText) + EncodeString(name);
}

std::string SetAddressesBody(std::string_view localRoot, std::string_view resourceBase) {
    return std::string(1, static_cast<char>(proto::kCommandSetAddresses)) +
           EncodeString(localRoot) + EncodeString(resourceBase);
}

namespace {

std::uint32_t U32At(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
    return v;
}

// Reads one string laid out as EncodeString writes it and moves at past the trailing 0. If the
// length or the terminator would run past the body, it returns false without moving at.
bool TakeString(std::string_view body, std::size_t& at, std::string& out) {
    if (body.size() < at + 2) return false;
    const std::size_t length =
        static_cast<std::uint8_t>(body[at]) | (static_cast<std::uint8_t>(body[at + 1]) << 8);
    if (body.size() < at + 2 + length + 1) return false;
    out.assign(body.substr(at + 2, length));
    at += 2 + length + 1;
    return true;
}

}  // namespace

// The layout is a command byte and three echoes (13 bytes), the echo text, a fail flag, a 32-bit
// size, and then either an address string or exactly size bytes of content. Any shortfall or
// leftover byte gives nullopt.
std::optional<FileAnswer> ParseFileAnswer(std::string_view body) {
    FileAnswer answer;
    if (body.size() < 13) return std::nullopt;
    answer.command = static_cast<std::uint8_t>(body[0]);
    answer.echo1 = U32At(body, 1);
    answer.echo2 = U32At(body, 5);
    answer.echo3 = U32At(body, 9);
    std::size_t at = 13;
    if (!TakeString(body, at, answer.echoText)) return std::nullopt;
    if (body.size() < at + 5) return std::nullopt;
    answer.failed = body[at] != 0;
    answer.size = U32At(body, at + 1);
    at += 5;
    if (answer.failed) {
        if (!TakeString(body, at, answer.address)) return std::nullopt;
    } else {
        if (body.size() - at != answer.size) return std::nullopt;
        answer.content.assign(body.substr(at));
        at = body.size();
    }
    if (at != body.size()) return std::nullopt;
    return answer;
}

MovieClient::~MovieClient() { Close(); }

bool MovieClient::Connect(int port) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    return true;
}

bool MovieClient::Send(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer return an error rather than raise SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool MovieClient::Handshake() {
    if (!Send(EncodeU32(proto::kClientHandshake))) return false;
    const auto answer = Read(4);
    return answer && *answer == EncodeU32(proto::kServerHandshake);
}

bool MovieClient::RequestFile(std::uint32_t e1, std::uint32_t e2, std::uint32_t e3,
                              std::string_view echoText, std::string_view name) {
    return Send(Frame(GetFileBody(e1, e2, e3, echoText, name)));
}

std::optional<std::string> MovieClient::Read(std::size_t n, std::chrono::milliseconds wait) {
    std::string out;
    out.resize(n);
    std::size_t got = 0;
    // One deadline covers all polls. For example, with a wait of 1000 ms, if the first poll and
    // recv take 400 ms, the next poll waits at most 600 ms.
    const auto deadline = Clock::now() + wait;
    while (got < n) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
        if (r <= 0) return std::nullopt;
        got += static_cast<std::size_t>(r);
    }
    return out;
}

std::optional<std::string> MovieClient::ReadPacket(std::chrono::milliseconds wait) {
    const auto header = Read(proto::kFrameHeaderSize, wait);
    if (!header || U32At(*header, 0) != proto::kPacketMagic) return std::nullopt;
    // The body length is taken from header bytes 4 to 7, and the body read gets the full wait
    // again, so a packet can take up to twice the wait.
    return Read(U32At(*header, 4), wait);
}

std::optional<FileAnswer> MovieClient::ReadAnswer(std::chrono::milliseconds wait) {
    const auto body = ReadPacket(wait);
    if (!body) return std::nullopt;
    return ParseFileAnswer(*body);
}

// Returns true on an orderly close or a reset. Bytes that arrive before the close are appended to
// received when it is given, and false means the wait ran out first.
bool MovieClient::WaitClosed(std::chrono::milliseconds wait, std::string* received) {
    const auto deadline = Clock::now() + wait;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t r = ::recv(fd_, buffer, sizeof buffer, 0);
        if (r == 0) return true;
        if (r < 0) return errno == ECONNRESET;
        if (received) received->append(buffer, static_cast<std::size_t>(r));
    }
}

bool MovieClient::Readable() const {
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout makes this a non-blocking check; it is also true when poll reports a hangup
    // or error.
    return ::poll(&p, 1, 0) > 0;
}

void MovieClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace launcher::test
