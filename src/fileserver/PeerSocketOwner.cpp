/*
 * Finds the user that owns the other end of a loopback TCP connection. Both ends live on this
 * host, so the client's own socket has the peer address as its source and the server's address as
 * its destination. That socket is looked up first through a sock_diag netlink query, as IPv4 and
 * then as IPv4-mapped IPv6. Otherwise it is looked up in /proc/net/tcp and tcp6, whose uid column
 * gives the owner.
 */
#include "fileserver/PeerSocketOwner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace launcher {
namespace {

class Descriptor {
public:
    // Owns the descriptor and closes it when the scope ends, on every early return below.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The four address words of an IPv4 address in the given family's form: the
// address itself, or its IPv4-mapped IPv6 form (::ffff:a.b.c.d).
std::array<std::uint32_t, 4> AddressWords(const in_addr& address, int family) {
    if (family == AF_INET) return {address.s_addr, 0, 0, 0};
    return {0, 0, htonl(0xFFFF), address.s_addr};
}

std::optional<uid_t> QueryDiagnostics(int family, const sockaddr_in& peer,
                                      const sockaddr_in& local) {
    Descriptor fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0) return std::nullopt;
    // The kernel answers at once; the time-out only guards against a broken one.
    const timeval wait{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;  // one exact socket, not a dump
    message.request.sdiag_family = static_cast<std::uint8_t>(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    // All states are asked for, and with no cookie the kernel matches the socket by addresses and
    // ports alone.
    message.request.idiag_states = ~0u;
    // Source and destination are swapped against this server's view: the client socket's source
    // port is the peer port.
    message.request.id.idiag_sport = peer.sin_port;
    message.request.id.idiag_dport = local.sin_port;
    const auto source = AddressWords(peer.sin_addr, family);
    const auto destination = AddressWords(local.sin_addr, family);
    std::memcpy(message.request.id.idiag_src, source.data(), sizeof source);
    std::memcpy(message.request.id.idiag_dst, destination.data(), sizeof destination);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.get(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof message))
        return std::nullopt;

    alignas(nlmsghdr) char answer[8192];
    ssize_t got;
    do {
        got = ::recv(fd.get(), answer, sizeof answer, 0);
    } while (got < 0 && errno == EINTR);
    // A zero read or an error, including the one-second time-out, gives no owner.
    if (got <= 0) return std::nullopt;
    // An exact query yields one message: the socket, or an error.
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    const auto received = static_cast<std::size_t>(got);
    // An error reply has type NLMSG_ERROR and fails the type test. A reply too short to hold an
    // inet_diag_msg, or one whose stated length runs past what was received, is refused the same
    // way.
    if (received < NLMSG_LENGTH(sizeof(inet_diag_msg)) || header->nlmsg_len > received ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)) ||
        header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return std::nullopt;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    // The ports are checked again so that only an answer for the asked connection is used.
    if (found->id.idiag_sport != peer.sin_port || found->id.idiag_dport != local.sin_port)
        return std::nullopt;
    return static_cast<uid_t>(found->idiag_uid);
}

// One line of /proc/net/tcp or tcp6: "sl local rem st tx:rx tr:when retrnsmt uid ...",
// addresses as the hexadecimal words in memory order, ports in hexadecimal.
std::optional<uid_t> ScanProcTable(const char* path, int family, const sockaddr_in& peer,
                                   const sockaddr_in& local) {
    std::FILE* table = std::fopen(path, "re");
    if (!table) return std::nullopt;
    const auto wantLocal = AddressWords(peer.sin_addr, family);
    const auto wantRemote = AddressWords(local.sin_addr, family);
    // Seen from the client socket's line, the peer's address and port are its local ones and the
    // server's are its remote ones.
    const unsigned wantLocalPort = ntohs(peer.sin_port);
    const unsigned wantRemotePort = ntohs(local.sin_port);
    const int words = family == AF_INET ? 1 : 4;
    std::optional<uid_t> owner;
    char line[512];
    // An unreadable heading leaves line empty, and the loop below then reads nothing more.
    if (!std::fgets(line, sizeof line, table)) line[0] = 0;  // the heading
    while (!owner && std::fgets(line, sizeof line, table)) {
        char localText[40] = {};
        char remoteText[40] = {};
        unsigned localPort = 0;
        unsigned remotePort = 0;
        unsigned long uid = 0;
        // A line that does not yield all five fields is skipped.
        if (std::sscanf(line,
                        " %*u: %39[0-9A-Fa-f]:%x %39[0-9A-Fa-f]:%x %*x %*x:%*x %*x:%*x %*x %lu",
                        localText, &localPort, remoteText, &remotePort, &uid) != 5)
            continue;
        if (localPort != wantLocalPort || remotePort != wantRemotePort) continue;
        bool same = std::strlen(localText) == static_cast<std::size_t>(words) * 8 &&
                    std::strlen(remoteText) == static_cast<std::size_t>(words) * 8;
        for (int w = 0; same && w < words; ++w) {
            char piece[9] = {};
            std::memcpy(piece, localText + std::ptrdiff_t{8} * w, 8);
            const auto l = static_cast<std::uint32_t>(std::strtoul(piece, nullptr, 16));
            std::memcpy(piece, remoteText + std::ptrdiff_t{8} * w, 8);
            const auto r = static_cast<std::uint32_t>(std::strtoul(piece, nullptr, 16));
            // The kernel prints each 32-bit word as the host reads it from memory.
            std::uint32_t wantL;
            std::uint32_t wantR;
            std::memcpy(&wantL, &wantLocal[static_cast<std::size_t>(w)], 4);
            std::memcpy(&wantR, &wantRemote[static_cast<std::size_t>(w)], 4);
            same = l == wantL && r == wantR;
        }
        if (same) owner = static_cast<uid_t>(uid);
    }
    std::fclose(table);
    return owner;
}

}  // namespace

std::optional<uid_t> FindPeerSocketOwner(const sockaddr_in& peer, const sockaddr_in& local,
                                         PeerOwnerSource source) {
    // ProcNetTcp skips the netlink query and SocketDiagnostics uses it alone. Any other source
    // tries it first and falls back to the tables.
    if (source != PeerOwnerSource::ProcNetTcp) {
        for (const int family : {AF_INET, AF_INET6})
            if (const auto owner = QueryDiagnostics(family, peer, local)) return owner;
        if (source == PeerOwnerSource::SocketDiagnostics) return std::nullopt;
    }
    if (const auto owner = ScanProcTable("/proc/net/tcp", AF_INET, peer, local)) return owner;
    return ScanProcTable("/proc/net/tcp6", AF_INET6, peer, local);
}

}  // namespace launcher
