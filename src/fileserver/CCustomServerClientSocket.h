#pragma once
// The generic accepted connection: peer address and the idle check.
#include "fileserver/CCustomWorkSocket.h"

#include <netinet/in.h>

class CCustomServerClientSocket : public CCustomWorkSocket {
public:
    static constexpr std::uint64_t kIdleAfterMs = 30000;

    // The base pass, then OnIdle when nothing moved for kIdleAfterMs.
    void Run() override;
    virtual void OnIdle() {}

    // True when the connection holds received bytes that no pass has examined
    // yet, so the service thread must not pause before the next pass.
    virtual bool HasUnparsedInput() const { return false; }
    // True while packets wait for the socket to take them.
    bool HasPendingOutput() const { return QueuedPacketCount() > 0; }

    const sockaddr_in& PeerAddress() const { return peerAddress; }
    const char16_t* PeerAddressText() const { return peerAddressText; }
    int PeerPort() const { return peerPort; }

protected:
    // Adopts an accepted handle; peer may be null.
    void AdoptConnection(int acceptedHandle, const sockaddr_in* peer);

    sockaddr_in peerAddress{};
    char16_t peerAddressText[128] = {};
    std::int32_t peerPort = 0;
    std::int32_t idleCheck = 1;
};
