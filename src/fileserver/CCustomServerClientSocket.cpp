/*
 * Runs the base pass and then the idle check, and records the peer of an accepted socket as a
 * dotted address text and a host-order port.
 */
#include "fileserver/CCustomServerClientSocket.h"

#include "orblib/Clock.h"
#include "orblib/string/FormatUtf16.h"

#include <arpa/inet.h>

void CCustomServerClientSocket::Run() {
    CCustomWorkSocket::Run();
    if (idleCheck && connected && orblib::GetTickCount64ms() - lastActivityTime >= kIdleAfterMs)
        OnIdle();
}

void CCustomServerClientSocket::AdoptConnection(int acceptedHandle, const sockaddr_in* peer) {
    acceptTime = orblib::GetTickCount64ms();
    Attach(acceptedHandle);
    if (peer) {
        peerAddress = *peer;
        const auto* b = reinterpret_cast<const unsigned char*>(&peer->sin_addr.s_addr);
        orblib::string::FormatUtf16(peerAddressText, 128, u"%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        peerPort = ntohs(peer->sin_port);
    } else {
        peerAddress = sockaddr_in{};
        peerAddressText[0] = 0;
        peerPort = 0;
    }
}
