// Arbitrary bytes from a movie, delivered in arbitrary pieces over a real socket
// pair, through the receive buffers, handshake, framing and packet readers.
#include "fileserver/CCustomJXServerClientSocket.h"
#include "fileserver/ResourceName.h"
#include "fileserver/SessionProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

namespace proto = launcher::protocol;

// Reads every packet as the session handlers do, without touching files or the
// network, and answers so that the send path runs as well.
class FuzzConnection : public CCustomJXServerClientSocket {
public:
    explicit FuzzConnection(int handle) { AdoptConnection(handle, nullptr); }
    ~FuzzConnection() override { Close(); }

    bool CheckHandshake(std::uint32_t value) override { return value == proto::kClientHandshake; }
    void OnHandshake() override {
        CDataPacket* packet = AllocPacket();
        packet->WriteU32(proto::kServerHandshake);
        SendPacket(packet);
    }
    void OnPacket(std::uint8_t command, PacketReader& reader) override {
        char first[proto::kRootBufferSize];
        char second[proto::kNameBufferSize];
        int copied = 0;
        if (command == proto::kCommandGetFile) {
            reader.ReadU32();
            reader.ReadU32();
            reader.ReadU32();
        }
        reader.ReadString(
            first, command == proto::kCommandGetFile ? proto::kEchoTextBufferSize : sizeof first);
        reader.ReadString(second, sizeof second, &copied);
        if (std::strlen(first) >= sizeof first || copied >= static_cast<int>(sizeof second))
            std::abort();
        launcher::IsConfinedResourceName(
            std::string_view(second, static_cast<std::size_t>(copied)));
        CDataPacket* packet = AllocPacket();
        packet->WriteString(second, copied);
        SendPacket(packet);
    }
};

// However the bytes arrive, a connection never holds more than one largest
// packet plus what one pass reads.
void CheckHeldBytes(const FuzzConnection& connection) {
    constexpr std::size_t kBound =
        proto::kFrameHeaderSize + proto::kMaxPacketBody + 2 * CCustomWorkSocket::kMaxReadPerPass;
    if (connection.ReceiveBuffer()->length + connection.ProcessingBuffer()->length > kBound)
        std::abort();
}

void Drain(int fd) {
    char sink[65536];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    {
        FuzzConnection connection(pair[0]);
        connection.SetBlocking(false);
        // The first byte chooses the piece size, so splits at every offset get tried.
        const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
        std::size_t at = size > 0 ? 1 : 0;
        while (at < size && connection.IsConnected()) {
            const std::size_t n = std::min(piece, size - at);
            if (::send(pair[1], data + at, n, MSG_NOSIGNAL) <= 0) break;
            at += n;
            connection.Run();
            CheckHeldBytes(connection);
            Drain(pair[1]);
        }
        for (int pass = 0; pass < 3 && connection.IsConnected(); ++pass) {
            connection.Run();
            Drain(pair[1]);
        }
    }
    ::close(pair[1]);
    return 0;
}
