/*
 * Wraps one POSIX IPv4 TCP descriptor and tracks its handle, connection state and blocking mode. A
 * handle comes from Create or Attach; a server then calls Bind, Listen and AcceptWait and passes
 * each accepted descriptor to another socket's Attach. The blocking flag can be set while no
 * handle exists and is applied when Create or Attach installs one. Close, reached from the
 * destructor, from SocketError and from a peer shutdown seen by Recv or Send, fires the
 * Disconnected hook only while connected.
 */
#include "orblib/inet/CCustomSocket.h"

#include "orblib/Log.h"
#include "orblib/string/TextConversion.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace orblib::inet::socket {

namespace {

// Changes only O_NONBLOCK and leaves the other status flags alone; the second fcntl is skipped
// when the mode already matches. Returns 0 or errno.
int ApplyBlockingMode(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return errno;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0) return errno;
    return 0;
}

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

void CCustomSocket::Connected() { OnConnected(); }

void CCustomSocket::Disconnected() { OnDisconnected(); }

// OnError runs before Close, so a subclass sees the error before the Disconnected hook that Close
// fires.
void CCustomSocket::SocketError(int code) {
    OnError(code);
    Close();
}

CCustomSocket::~CCustomSocket() { Close(); }

// EINTR from close is not reported. Resetting blocking to true means a socket that is closed and
// created again is blocking until SetBlocking(false) is called again.
int CCustomSocket::Close() {
    int result = 0;
    if (handle != kInvalidHandle) {
        if (connected) Disconnected();
        if (::close(handle) != 0 && errno != EINTR) result = errno;
        handle = kInvalidHandle;
    }
    connected = false;
    blocking = true;
    return result;
}

int CCustomSocket::Create() {
    // Never leak a handle we already hold.
    if (handle != kInvalidHandle) Close();
    // The Close above resets blocking, so only a SetBlocking(false) made while no handle existed
    // reaches the check below.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return errno;
    if (!blocking) {
        if (const int error = ApplyBlockingMode(fd, false)) {
            ::close(fd);
            return error;
        }
    }
    handle = fd;
    return 0;
}

// Treats the descriptor as connected without calling the Connected hook, and attaching the current
// handle again keeps it open. The peer address is zeroed when getpeername fails.
int CCustomSocket::Attach(int newHandle) {
    if (handle != kInvalidHandle && handle != newHandle) Close();
    handle = newHandle;
    if (newHandle == kInvalidHandle) {
        connected = false;
        return 0;
    }
    connected = true;
    socklen_t length = sizeof remoteAddress;
    if (::getpeername(newHandle, reinterpret_cast<sockaddr*>(&remoteAddress), &length) != 0)
        std::memset(&remoteAddress, 0, sizeof remoteAddress);
    return ApplyBlockingMode(newHandle, blocking);
}

int CCustomSocket::SetBlocking(bool b) {
    if (b == blocking) return 0;
    if (handle != kInvalidHandle) {
        if (const int error = ApplyBlockingMode(handle, b)) return error;
    }
    blocking = b;
    return 0;
}

// Only the first address getaddrinfo returns is used. For a resolver failure other than
// EAI_SYSTEM, the EAI_ code itself is returned, not an errno value.
int CCustomSocket::Bind(const char16_t* host, int port) {
    if (port < 0 || port > 65535) return EINVAL;
    const std::string name = host ? string::Utf16ToUtf8Replacing(host) : std::string();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (resolved != 0) return resolved == EAI_SYSTEM ? errno : resolved;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));

    // Lets a restarted server take its port back while old connections sit in
    // TIME_WAIT, as binding does on the original platform. It does not let two
    // listeners share a port here, so a taken port still fails with EADDRINUSE.
    const int reuse = 1;
    // Without it the bind below may still succeed; only a quick restart is affected.
    if (::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        LogError(errno, u"SO_REUSEADDR not set on port %d", port);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno;
    // With port 0 the kernel chooses the port, and getsockname records the real one in
    // localAddress.
    socklen_t length = sizeof localAddress;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&localAddress), &length) != 0)
        localAddress = address;
    return 0;
}

int CCustomSocket::Listen(int backlog) { return ::listen(handle, backlog) == 0 ? 0 : errno; }

// A negative timeoutMs waits without limit, as poll does, and a signal during the wait counts as a
// time-out. The accepted descriptor is not attached to this object.
int CCustomSocket::AcceptWait(int& acceptedHandle, int timeoutMs, sockaddr_in* peer) {
    acceptedHandle = kInvalidHandle;
    pollfd waiter{handle, POLLIN, 0};
    const int ready = ::poll(&waiter, 1, timeoutMs);
    if (ready == 0) return kTimedOut;
    if (ready < 0) return errno == EINTR ? kTimedOut : errno;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(handle, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // A connection that went away before it was taken is no reason to stop
        // accepting: report it like a wait that found nothing.
        if (errno == ECONNABORTED || errno == EINTR || IsWouldBlock(errno)) return kTimedOut;
        return errno;
    }
    acceptedHandle = fd;
    if (peer) *peer = address;
    return 0;
}

int CCustomSocket::SetRecvBufferSize(int bytes) {
    return ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0 ? 0 : errno;
}

int CCustomSocket::SetSendBufferSize(int bytes) {
    return ::setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0 ? 0 : errno;
}

// A 0 result means the peer shut down in order, so the socket closes. In non-blocking mode EAGAIN
// gives kWouldBlock and other errors go through SocketError; in blocking mode the raw -1 is
// returned.
int CCustomSocket::Recv(void* buffer, int size, int flags) {
    ssize_t n;
    do n = ::recv(handle, buffer, static_cast<size_t>(size), flags);
    while (n < 0 && errno == EINTR);
    if (n == 0) {
        Close();
        return 0;
    }
    if (n < 0) {
        const int error = errno;
        if (blocking) return static_cast<int>(n);
        if (IsWouldBlock(error)) return kWouldBlock;
        SocketError(error);
        return -1;
    }
    return static_cast<int>(n);
}

// Keeps sending after partial sends. In non-blocking mode a full buffer ends the loop: if 6000 of
// 10000 bytes went out, 6000 is returned, and kWouldBlock comes back only when nothing went out.
int CCustomSocket::Send(const void* buffer, int size, int flags) {
    const auto* bytes = static_cast<const char*>(buffer);
    int sum = 0;
    while (sum < size) {
        // A peer that went away must not kill the process with SIGPIPE.
        const ssize_t n =
            ::send(handle, bytes + sum, static_cast<size_t>(size - sum), flags | MSG_NOSIGNAL);
        if (n == 0) {
            Close();
            return 0;
        }
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (blocking) return sum;
            if (IsWouldBlock(error)) return sum > 0 ? sum : kWouldBlock;
            SocketError(error);
            return -1;
        }
        sum += static_cast<int>(n);
    }
    return sum;
}

}  // namespace orblib::inet::socket
