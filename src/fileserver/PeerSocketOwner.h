#pragma once
// Who owns the other end of a loopback TCP connection. The resource server listens
// on loopback, where every local user can connect; the kernel knows which user
// created the connecting socket, and only the launcher's own user may be served.
#include <netinet/in.h>
#include <sys/types.h>

#include <optional>

namespace launcher {

enum class PeerOwnerSource {
    SocketDiagnostics,  // netlink sock_diag: one exact query by addresses and ports
    ProcNetTcp,         // /proc/net/tcp and tcp6: a scan, for kernels without the first
    Any,                // the first, then the second
};

// The uid owning the socket whose local end is peer and whose remote end is local
// (both IPv4; a peer socket of the IPv6 family with a mapped address is found as
// well). Nothing when no such socket is found or the source cannot be read.
std::optional<uid_t> FindPeerSocketOwner(const sockaddr_in& peer, const sockaddr_in& local,
                                         PeerOwnerSource source = PeerOwnerSource::Any);

}  // namespace launcher
