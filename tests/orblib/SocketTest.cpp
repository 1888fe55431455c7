/*
 * Tests CCustomSocket over real loopback TCP connections: binding, listening, accepting with a
 * timeout, the blocking mode remembered before a handle exists and applied on Attach, and the
 * return codes of Recv and Send. The cases expect -2 when an operation would block, -1 on error
 * and 0 from Recv when the peer closed, with errno values returned directly by Bind, Listen and
 * SetBlocking. ProbeSocket records which virtual hooks fire. Connection builds a listener,
 * connects a plain client descriptor to it, accepts and attaches the server side. ResetClient
 * closes that client with a hard reset so the error paths can be reached.
 */
#include "orblib/inet/CCustomSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

using orblib::inet::socket::CCustomSocket;

namespace {

// Records the hooks so tests can check how often each one ran.
class ProbeSocket : public CCustomSocket {
public:
    // Closing here rather than in the base destructor means any hook Close calls still reaches
    // these overrides.
    ~ProbeSocket() override { Close(); }
    void OnConnected() override { ++connectedCalls; }
    void OnDisconnected() override { ++disconnectedCalls; }
    void OnError(int code) override { errors.push_back(code); }

    int connectedCalls = 0;
    int disconnectedCalls = 0;
    std::vector<int> errors;
};

class Listener {
public:
    // Port 0 lets the system choose a free port, which Port reads back from the bound address.
    Listener() {
        EXPECT_EQ(socket.Create(), 0);
        EXPECT_EQ(socket.Bind(u"localhost", 0), 0);
        EXPECT_EQ(socket.Listen(5), 0);
    }
    int Port() const { return ntohs(socket.LocalAddress().sin_port); }

    CCustomSocket socket;
};

// A raw descriptor, independent of CCustomSocket, plays the client; it is returned even if connect
// failed, which only fails the expectation.
int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

bool WaitReadable(int fd) {
    pollfd waiter{fd, POLLIN, 0};
    // Waits up to five seconds; true only when the descriptor reported an event.
    return ::poll(&waiter, 1, 5000) == 1;
}

// A loopback connection with the server side attached to a ProbeSocket.
struct Connection {
    // listener is declared before client and server, so it is already listening when this body
    // connects to it.
    explicit Connection(bool blocking) {
        client = ConnectTo(listener.Port());
        int accepted = -1;
        sockaddr_in peer{};
        EXPECT_EQ(listener.socket.AcceptWait(accepted, 5000, &peer), 0);
        EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
        // The mode is set before Attach so the test checks that Attach applies the remembered mode
        // to the accepted handle.
        EXPECT_EQ(server.SetBlocking(blocking), 0);
        EXPECT_EQ(server.Attach(accepted), 0);
    }
    ~Connection() {
        if (client >= 0) ::close(client);
    }
    void ResetClient() {
        // Linger on with a zero timeout makes close reset the connection instead of a normal
        // shutdown, which is what drives the error paths below.
        linger hard{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(client);
        client = -1;
    }

    Listener listener;
    int client = -1;
    ProbeSocket server;
};

}  // namespace

TEST(CustomSocket, BindsLocalhostOnIpv4Loopback) {
    Listener listener;
    EXPECT_EQ(listener.socket.LocalAddress().sin_family, AF_INET);
    EXPECT_EQ(listener.socket.LocalAddress().sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_NE(listener.Port(), 0);

    CCustomSocket second;
    ASSERT_EQ(second.Create(), 0);
    // Errors come back as errno values: the listened port gives EADDRINUSE, and port 70000 lies
    // outside the 16-bit port range, giving EINVAL.
    EXPECT_EQ(second.Bind(u"127.0.0.1", listener.Port()), EADDRINUSE)
        << "a listened port stays taken";
    EXPECT_NE(second.Bind(u"", 0), 0) << "an unresolvable name fails with the resolver's error";
    EXPECT_EQ(second.Bind(u"127.0.0.1", 70000), EINVAL);
}

TEST(CustomSocket, AcceptWaitTimesOutWithMinusTwo) {
    Listener listener;
    int accepted = 123;
    // A 20 ms wait with no pending client returns -2 and still sets accepted to -1.
    EXPECT_EQ(listener.socket.AcceptWait(accepted, 20, nullptr), -2);
    EXPECT_EQ(accepted, -1);
}

TEST(CustomSocket, OperationsWithoutHandleReportErrors) {
    CCustomSocket socket;
    EXPECT_EQ(socket.Listen(5), EBADF);
    EXPECT_EQ(socket.Bind(u"localhost", 0), EBADF);
    // With no handle the mode is only stored, and Close resets it to blocking.
    EXPECT_EQ(socket.SetBlocking(false), 0) << "only remembered until there is a handle";
    EXPECT_FALSE(socket.IsBlocking());
    EXPECT_EQ(socket.Close(), 0);
    EXPECT_TRUE(socket.IsBlocking()) << "Close always returns to the blocking state";
}

TEST(CustomSocket, AttachAppliesTheRememberedMode) {
    for (bool blocking : {true, false}) {
        Connection connection(blocking);
        EXPECT_TRUE(connection.server.IsConnected());
        const int flags = ::fcntl(connection.server.Handle(), F_GETFL);
        EXPECT_EQ((flags & O_NONBLOCK) != 0, !blocking);
        EXPECT_EQ(ntohs(connection.server.RemoteAddress().sin_port) != 0, true);

        // Setting the current mode again and then the opposite one must flip O_NONBLOCK on the
        // live handle.
        EXPECT_EQ(connection.server.SetBlocking(blocking), 0);
        EXPECT_EQ(connection.server.SetBlocking(!blocking), 0);
        EXPECT_EQ((::fcntl(connection.server.Handle(), F_GETFL) & O_NONBLOCK) != 0, blocking);
    }
    ProbeSocket detached;
    // Attaching -1 succeeds but leaves the socket unconnected.
    EXPECT_EQ(detached.Attach(-1), 0);
    EXPECT_FALSE(detached.IsConnected());
}

TEST(CustomSocket, RecvWouldBlockThenDataThenPeerClose) {
    Connection connection(false);
    ProbeSocket& server = connection.server;
    char buffer[16];
    // Non-blocking with no data: -2, and the connection stays open.
    EXPECT_EQ(server.Recv(buffer, sizeof buffer, 0), -2);
    EXPECT_TRUE(server.IsConnected());

    ASSERT_EQ(::send(connection.client, "hello", 5, 0), 5);
    ASSERT_TRUE(WaitReadable(server.Handle()));
    EXPECT_EQ(server.Recv(buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    ::close(connection.client);
    connection.client = -1;
    ASSERT_TRUE(WaitReadable(server.Handle()));
    // An orderly peer close returns 0, releases the handle and fires OnDisconnected once without
    // any OnError.
    EXPECT_EQ(server.Recv(buffer, sizeof buffer, 0), 0);
    EXPECT_FALSE(server.IsConnected());
    EXPECT_EQ(server.Handle(), -1);
    EXPECT_EQ(server.disconnectedCalls, 1);
    EXPECT_TRUE(server.errors.empty());
    server.Close();
    EXPECT_EQ(server.disconnectedCalls, 1) << "a closed socket reports nothing again";
}

TEST(CustomSocket, RecvErrorReportsAndCloses) {
    Connection connection(false);
    connection.ResetClient();
    ASSERT_TRUE(WaitReadable(connection.server.Handle()));
    char buffer[16];
    // A reset peer makes Recv return -1, report ECONNRESET through OnError, fire OnDisconnected
    // and release the handle.
    EXPECT_EQ(connection.server.Recv(buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(connection.server.errors, std::vector<int>{ECONNRESET});
    EXPECT_EQ(connection.server.disconnectedCalls, 1);
    EXPECT_EQ(connection.server.Handle(), -1);
}

TEST(CustomSocket, BlockingRecvErrorIsReturnedUnchanged) {
    Connection connection(true);
    connection.ResetClient();
    ASSERT_TRUE(WaitReadable(connection.server.Handle()));
    char buffer[16];
    // In blocking mode the -1 comes back without OnError and the socket is left connected.
    EXPECT_EQ(connection.server.Recv(buffer, sizeof buffer, 0), -1);
    EXPECT_TRUE(connection.server.errors.empty());
    EXPECT_TRUE(connection.server.IsConnected());
}

TEST(CustomSocket, SendReturnsWhatFitsThenWouldBlock) {
    Connection connection(false);
    // Small send and receive buffers ensure 4 MiB cannot be taken in one go.
    ASSERT_EQ(connection.server.SetSendBufferSize(4096), 0);
    const int small = 4096;
    ::setsockopt(connection.client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    std::vector<char> big(4 << 20, 'x');
    const int first = connection.server.Send(big.data(), static_cast<int>(big.size()), 0);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, static_cast<int>(big.size()))
        << "a full buffer stops the loop with the sum so far";
    EXPECT_EQ(connection.server.Send(big.data(), 10, 0), -2) << "nothing fits at all";
    EXPECT_TRUE(connection.server.IsConnected());
}

TEST(CustomSocket, SendToResetPeerReportsErrorWithoutSigpipe) {
    Connection connection(false);
    connection.ResetClient();
    // The first send may still be taken before the reset is noticed.
    int result = 0;
    // Sends repeat, at most 100 times, until one fails; a SIGPIPE with its default action would
    // end the test process instead.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = connection.server.Send("0123456789", 10, 0);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(connection.server.errors.size(), 1u);
    // Which of the two errors appears depends on when the reset is noticed.
    EXPECT_TRUE(connection.server.errors[0] == EPIPE || connection.server.errors[0] == ECONNRESET);
    EXPECT_EQ(connection.server.disconnectedCalls, 1);
    EXPECT_FALSE(connection.server.IsConnected());
}
