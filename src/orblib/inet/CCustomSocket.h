#pragma once

#include <netinet/in.h>

namespace orblib::inet::socket {

// An IPv4 TCP socket with the hooks the server classes build on. Operations return
// 0 or the system's error code; Recv and Send use -1 for a failure that closed the
// socket and -2 for "would block"; AcceptWait uses -2 for its time-out.
class CCustomSocket {
public:
    static constexpr int kInvalidHandle = -1;
    static constexpr int kWouldBlock = -2;
    static constexpr int kTimedOut = -2;

    CCustomSocket() = default;
    CCustomSocket(const CCustomSocket&) = delete;
    CCustomSocket& operator=(const CCustomSocket&) = delete;

    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    virtual void OnError(int code) {}
    virtual void Connected();
    virtual void Disconnected();
    // Reports the error, then closes the socket.
    virtual void SocketError(int code);
    // Closes the socket. Hooks of a subclass are gone by now, so a subclass that
    // wants its OnDisconnected called at destruction closes in its own destructor.
    virtual ~CCustomSocket();
    virtual int Recv(void* buffer, int size, int flags);
    virtual int Send(const void* buffer, int size, int flags);

    int Close();
    int Create();
    int Attach(int newHandle);
    int SetBlocking(bool b);
    // host is resolved for IPv4 only ("localhost" is the loopback address).
    int Bind(const char16_t* host, int port);
    int Listen(int backlog);
    // peer may be null.
    int AcceptWait(int& acceptedHandle, int timeoutMs, sockaddr_in* peer);
    int SetRecvBufferSize(int bytes);
    int SetSendBufferSize(int bytes);

    int Handle() const { return handle; }
    bool IsConnected() const { return connected; }
    bool IsBlocking() const { return blocking; }
    const sockaddr_in& LocalAddress() const { return localAddress; }
    const sockaddr_in& RemoteAddress() const { return remoteAddress; }

protected:
    int handle = kInvalidHandle;
    sockaddr_in localAddress{};
    sockaddr_in remoteAddress{};
    bool blocking = true;
    bool connected = false;
};

}  // namespace orblib::inet::socket
